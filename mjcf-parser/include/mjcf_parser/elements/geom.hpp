/*
 * Holds the attributes of a `<geom>` as written, together with the key table that fills them and
 * the helper `size` that pads the dimensions to three numbers. Nearly every field is optional, so
 * that a default-class template can complete what the element left out before defaults such as
 * `sphere` are applied.
 */
#pragma once

// `<geom>`: a collision/visual shape attached to a body or to the world.

#include "mjcf_parser/de_wrap/declare.hpp"
#include "mjcf_parser/elements/enumerations.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mjcf_parser::model {

// Fields are merged in declaration order, and the key table follows the same order; keep the two
// in step when adding one.
struct Geom {
  std::optional<std::string> name;
  std::optional<std::string> class_;
  std::optional<GeomType> type_;
  // A written 0 is different from an absent value: in MuJoCo this is a collision bit mask, and
  // `contype="0"` must survive completion from a template.
  std::optional<std::uint32_t> contype;
  std::optional<std::uint8_t> condim;
  std::optional<std::uint32_t> conaffinity;
  std::optional<std::string> mesh;
  std::optional<std::uint8_t> group;
  // The meaning and number of the values depend on the shape. A sphere with the single value 0.5
  // comes out of `size(geom)` as (0.5, 0, 0).
  std::optional<std::vector<float>> size;
  std::optional<std::uint32_t> priority;
  std::optional<std::string> material;
  std::optional<std::array<float, 4>> rgba;
  std::optional<std::vector<float>> friction;
  std::optional<float> mass;
  std::optional<float> density;
  std::optional<float> margin;
  std::optional<float> gap;
  std::optional<std::array<float, 6>> fromto;
  std::optional<std::array<float, 3>> pos;
  // From here to `zaxis` are five ways to write an orientation. They are stored side by side, and
  // the record does not choose: an element with `euler` completed from a template with `quat` ends
  // up holding both.
  std::optional<std::array<float, 4>> quat;
  std::optional<std::array<float, 3>> euler;
  std::optional<std::array<float, 4>> axisangle;
  std::optional<std::array<float, 6>> xyaxes;
  std::optional<std::array<float, 3>> zaxis;
  std::optional<float> solmix;
  std::optional<std::vector<float>> solref;
  std::optional<std::vector<float>> solimp;
  std::optional<std::string> hfield;
  // This field and the next two keep a leading underscore that is part of the attribute name, as
  // in `@_hard`.
  std::optional<bool> _hard;
  std::optional<float> _bounciness;
  std::optional<float> _erp;
  std::string info;

  bool operator==(const Geom&) const = default;
};

/// The geom's `size` values copied over (0, 0, 0). A geom with more than three
/// values is refused by its check first; calling this on one is a fault.
std::array<float, 3> size(const Geom& geom);

// The member pointers carry the field types, so a type is stated once, in the struct. `type_` and
// `class_` are bound to keys without the underscore.
inline auto mjcf_declaration(std::type_identity<Geom>) {
  return decl::element<Geom>(
      "Geom",
      decl::key("@name", &Geom::name),
      decl::key("@class", &Geom::class_),
      decl::key("@type", &Geom::type_),
      decl::key("@contype", &Geom::contype),
      decl::key("@condim", &Geom::condim),
      decl::key("@conaffinity", &Geom::conaffinity),
      decl::key("@mesh", &Geom::mesh),
      decl::key("@group", &Geom::group),
      decl::key("@size", &Geom::size),
      decl::key("@priority", &Geom::priority),
      decl::key("@material", &Geom::material),
      decl::key("@rgba", &Geom::rgba),
      decl::key("@friction", &Geom::friction),
      decl::key("@mass", &Geom::mass),
      decl::key("@density", &Geom::density),
      decl::key("@margin", &Geom::margin),
      decl::key("@gap", &Geom::gap),
      decl::key("@fromto", &Geom::fromto),
      decl::key("@pos", &Geom::pos),
      decl::key("@quat", &Geom::quat),
      decl::key("@euler", &Geom::euler),
      decl::key("@axisangle", &Geom::axisangle),
      decl::key("@xyaxes", &Geom::xyaxes),
      decl::key("@zaxis", &Geom::zaxis),
      decl::key("@solmix", &Geom::solmix),
      decl::key("@solref", &Geom::solref),
      decl::key("@solimp", &Geom::solimp),
      decl::key("@hfield", &Geom::hfield),
      decl::key("@_hard", &Geom::_hard),
      decl::key("@_bounciness", &Geom::_bounciness),
      decl::key("@_erp", &Geom::_erp),
      decl::key("@__info", &Geom::info));
}

}  // namespace mjcf_parser::model
