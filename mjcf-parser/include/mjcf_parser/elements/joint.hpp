/*
 * Stores a `<joint>` as optional attributes plus a source tag, and declares which key fills which
 * field. The same record serves as element and as default-class template, so a template can be
 * merged straight into a joint, and absent fields remain visible until then.
 */
#pragma once

// `<joint>` of a body (or a joint template of a default class).

#include "mjcf_parser/de_wrap/declare.hpp"
#include "mjcf_parser/elements/enumerations.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mjcf_parser::model {

struct Joint {
  std::optional<std::string> name;
  std::optional<std::string> class_;
  std::optional<std::uint8_t> group;
  // Absent counts as `hinge`; code that reads the type has to apply that default, since the
  // optional alone does not.
  std::optional<JointType> type_;
  std::optional<std::array<float, 3>> axis;
  std::optional<std::array<float, 3>> pos;
  std::optional<float> ref_;
  std::optional<float> margin;
  // Two numbers, lower and upper bound. Nothing in the record says whether a hinge's values are
  // degrees or radians; that comes from `<compiler angle>`.
  std::optional<std::array<float, 2>> range;
  // Has four states: absent, `False`, `True` and `Auto`. Absent can still be filled from a
  // template, whereas a written `auto` counts as given and is kept.
  std::optional<LimitedType> limited;
  std::optional<std::array<float, 2>> actuatorfrcrange;
  std::optional<LimitedType> actuatorfrclimited;
  std::optional<std::array<float, 2>> springdamper;
  std::optional<std::vector<float>> solreflimit;
  std::optional<std::vector<float>> solimplimit;
  std::optional<float> stiffness;
  std::optional<float> springref;
  std::optional<float> armature;
  std::optional<float> damping;
  std::optional<float> frictionloss;
  std::optional<std::vector<float>> solreffriction;
  std::optional<std::vector<float>> solimpfriction;
  std::optional<bool> hard_limit;
  std::string info;

  // Includes `info`, so joints read from different places can differ even with the same
  // attributes.
  bool operator==(const Joint&) const = default;
};

// Most keys equal the field name; the exceptions are `@class`, `@type`, `@ref`, `@hardlimit` for
// `hard_limit`, and `@__info`. Search for the key text, not the field name, when tracing an
// attribute.
inline auto mjcf_declaration(std::type_identity<Joint>) {
  return decl::element<Joint>(
      "Joint",
      decl::key("@name", &Joint::name),
      decl::key("@class", &Joint::class_),
      decl::key("@group", &Joint::group),
      decl::key("@type", &Joint::type_),
      decl::key("@axis", &Joint::axis),
      decl::key("@pos", &Joint::pos),
      decl::key("@ref", &Joint::ref_),
      decl::key("@margin", &Joint::margin),
      decl::key("@range", &Joint::range),
      decl::key("@limited", &Joint::limited),
      decl::key("@actuatorfrcrange", &Joint::actuatorfrcrange),
      decl::key("@actuatorfrclimited", &Joint::actuatorfrclimited),
      decl::key("@springdamper", &Joint::springdamper),
      decl::key("@solreflimit", &Joint::solreflimit),
      decl::key("@solimplimit", &Joint::solimplimit),
      decl::key("@stiffness", &Joint::stiffness),
      decl::key("@springref", &Joint::springref),
      decl::key("@armature", &Joint::armature),
      decl::key("@damping", &Joint::damping),
      decl::key("@frictionloss", &Joint::frictionloss),
      decl::key("@solreffriction", &Joint::solreffriction),
      decl::key("@solimpfriction", &Joint::solimpfriction),
      decl::key("@hardlimit", &Joint::hard_limit),
      decl::key("@__info", &Joint::info));
}

}  // namespace mjcf_parser::model
