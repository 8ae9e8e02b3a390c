#pragma once

// `<default>`: a default class. It names the class, holds at most one template
// per element kind (an element record that only supplies values) and the classes
// nested in it, which inherit what it gives. Nested classes are copied, compared
// and destroyed with explicit stacks, however deep they nest.

#include "mjcf_parser/de_wrap/declare.hpp"
#include "mjcf_parser/elements/actuator.hpp"
#include "mjcf_parser/elements/asset.hpp"
#include "mjcf_parser/elements/camera.hpp"
#include "mjcf_parser/elements/equality.hpp"
#include "mjcf_parser/elements/geom.hpp"
#include "mjcf_parser/elements/joint.hpp"
#include "mjcf_parser/elements/light.hpp"
#include "mjcf_parser/elements/site.hpp"
#include "mjcf_parser/elements/tendon.hpp"

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace mjcf_parser::model::default_ {

struct DefaultClass {
  std::optional<std::string> class_;
  std::vector<DefaultClass> default_;
  std::optional<Geom> geom;
  std::optional<Joint> joint;
  std::optional<Light> light;
  std::optional<Mesh> mesh;
  std::optional<Material> material;
  std::optional<General> general;
  std::optional<Motor> motor;
  std::optional<Position> position;
  std::optional<Velocity> velocity;
  std::optional<Adhesion> adhesion;
  std::optional<Camera> camera;
  std::optional<Site> site;
  std::optional<TendonAttrs> tendon;
  std::optional<Equality> equality;
  std::string info;

  DefaultClass() = default;
  DefaultClass(const DefaultClass& other);
  DefaultClass(DefaultClass&&) noexcept = default;
  DefaultClass& operator=(const DefaultClass& other);
  DefaultClass& operator=(DefaultClass&&) noexcept = default;
  ~DefaultClass();

  bool operator==(const DefaultClass&) const;
};

inline auto mjcf_declaration(std::type_identity<DefaultClass>) {
  return decl::element<DefaultClass>(
      "DefaultClass", decl::key("@class", &DefaultClass::class_), decl::key("default", &DefaultClass::default_),
      decl::key("geom", &DefaultClass::geom), decl::key("joint", &DefaultClass::joint),
      decl::key("light", &DefaultClass::light), decl::key("mesh", &DefaultClass::mesh),
      decl::key("material", &DefaultClass::material), decl::key("general", &DefaultClass::general),
      decl::key("motor", &DefaultClass::motor), decl::key("position", &DefaultClass::position),
      decl::key("velocity", &DefaultClass::velocity), decl::key("adhesion", &DefaultClass::adhesion),
      decl::key("camera", &DefaultClass::camera), decl::key("site", &DefaultClass::site),
      decl::key("tendon", &DefaultClass::tendon), decl::key("equality", &DefaultClass::equality),
      decl::key("@__info", &DefaultClass::info));
}

}  // namespace mjcf_parser::model::default_
