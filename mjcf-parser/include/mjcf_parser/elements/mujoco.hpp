#pragma once

// `<mujoco>`: the root record. Every top-level section is kept as a list in
// document order; repeated sections are combined by their consumers.

#include "mjcf_parser/de_wrap/declare.hpp"
#include "mjcf_parser/elements/actuator.hpp"
#include "mjcf_parser/elements/asset.hpp"
#include "mjcf_parser/elements/body.hpp"
#include "mjcf_parser/elements/compiler.hpp"
#include "mjcf_parser/elements/default_class.hpp"
#include "mjcf_parser/elements/equality.hpp"
#include "mjcf_parser/elements/option.hpp"
#include "mjcf_parser/elements/sections.hpp"
#include "mjcf_parser/elements/sensor.hpp"
#include "mjcf_parser/elements/tendon.hpp"
#include "mjcf_parser/elements/visual.hpp"

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace mjcf_parser::model {

struct Mujoco {
  std::optional<std::string> model;
  std::vector<Extension> extension;
  std::vector<Compiler> compiler;
  std::vector<Asset> asset;
  std::vector<default_::DefaultClass> default_;
  std::vector<WorldBody> bodies;
  std::vector<MjcfOption> options;
  std::vector<Actuator> actuator;
  std::vector<Visual> visual;
  std::vector<EqualitySet> equality;
  std::vector<Contact> contact;
  std::vector<Tendon> tendon;
  std::vector<Custom> custom;
  std::vector<SensorSet> sensor;
  std::vector<SceneStatistic> statistic;
  std::vector<Keyframe> keyframe;

  bool operator==(const Mujoco&) const = default;
};

inline auto mjcf_declaration(std::type_identity<Mujoco>) {
  return decl::element<Mujoco>(
      "Mujoco", decl::key("@model", &Mujoco::model), decl::key("extension", &Mujoco::extension),
      decl::key("compiler", &Mujoco::compiler), decl::key("asset", &Mujoco::asset),
      decl::key("default", &Mujoco::default_), decl::key("worldbody", &Mujoco::bodies),
      decl::key("option", &Mujoco::options), decl::key("actuator", &Mujoco::actuator),
      decl::key("visual", &Mujoco::visual), decl::key("equality", &Mujoco::equality),
      decl::key("contact", &Mujoco::contact), decl::key("tendon", &Mujoco::tendon),
      decl::key("custom", &Mujoco::custom), decl::key("sensor", &Mujoco::sensor),
      decl::key("statistic", &Mujoco::statistic), decl::key("keyframe", &Mujoco::keyframe));
}

/// The effective `<compiler>` settings: the sections folded in document order,
/// later values winning; absent when the model has no `<compiler>`.
std::optional<Compiler> compiler(const Mujoco& mujoco);

/// The debug rendering of the whole model (de_wrap/debug_text.hpp), every section and
/// element with every field: `Mujoco { model: Some("m"), extension: [], ... }`.
std::string debug_text(const Mujoco& mujoco);

}  // namespace mjcf_parser::model
