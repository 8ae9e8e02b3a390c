/*
 * Stores a `<light>` as optional attributes and binds them to their keys, for elements and
 * default-class templates alike. Struct and key table share one field order, which the merge also
 * follows, and the source tag stands inside that order instead of at its end.
 */
#pragma once

// `<light>` of a body or of the world (or a light template of a default class).

#include "mjcf_parser/de_wrap/declare.hpp"
#include "mjcf_parser/elements/enumerations.hpp"

#include <array>
#include <optional>
#include <string>

namespace mjcf_parser::model {

struct Light {
  std::optional<std::string> name;
  std::optional<std::string> class_;
  std::optional<TrackMode> mode;
  // Names the body to aim at, for the `targetbody` and `targetbodycom` modes; the record does not
  // tie it to `mode`.
  std::optional<std::string> target;
  // Direction can be expressed here and by the boolean `directional` below. Both are kept as
  // written, and neither is derived from the other at this level.
  std::optional<LightType> light_type;
  std::optional<bool> directional;
  std::optional<bool> castshadow;
  std::optional<std::array<float, 3>> dir;
  std::optional<std::array<float, 3>> pos;
  std::optional<float> cutoff;
  std::optional<float> range;
  std::optional<float> bulbradius;
  std::optional<std::array<float, 3>> attenuation;
  std::optional<float> intensity;
  std::optional<std::array<float, 3>> ambient;
  std::optional<std::array<float, 3>> diffuse;
  std::optional<std::array<float, 3>> specular;
  // The source tag sits between `specular` and `innerangle`: the record's field
  // order (and with it the merge order) keeps it there.
  std::string info;
  // Belongs after the tag in the struct and in the table alike; positional initialisation of this
  // aggregate depends on that place too.
  std::optional<float> innerangle;
  std::optional<float> nearz;

  bool operator==(const Light&) const = default;
};

// `light_type` is filled from `@type`, and `@directional` goes to its own field, so an element may
// supply both.
inline auto mjcf_declaration(std::type_identity<Light>) {
  return decl::element<Light>(
      "Light",
      decl::key("@name", &Light::name),
      decl::key("@class", &Light::class_),
      decl::key("@mode", &Light::mode),
      decl::key("@target", &Light::target),
      decl::key("@type", &Light::light_type),
      decl::key("@directional", &Light::directional),
      decl::key("@castshadow", &Light::castshadow),
      decl::key("@dir", &Light::dir),
      decl::key("@pos", &Light::pos),
      decl::key("@cutoff", &Light::cutoff),
      decl::key("@range", &Light::range),
      decl::key("@bulbradius", &Light::bulbradius),
      decl::key("@attenuation", &Light::attenuation),
      decl::key("@intensity", &Light::intensity),
      decl::key("@ambient", &Light::ambient),
      decl::key("@diffuse", &Light::diffuse),
      decl::key("@specular", &Light::specular),
      decl::key("@__info", &Light::info),
      decl::key("@innerangle", &Light::innerangle),
      decl::key("@nearz", &Light::nearz));
}

}  // namespace mjcf_parser::model
