/*
 * Describes a site as one record whose settings are all optional, so the same type can hold a
 * placed site and a partly filled template, and a missing attribute stays visible for a default to
 * fill.
 */
#pragma once

// `<site>`: a named frame on a body (or a site template of a default class).

#include "mjcf_parser/de_wrap/declare.hpp"
#include "mjcf_parser/elements/enumerations.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mjcf_parser::model {

struct Site {
  std::optional<std::string> name;
  std::optional<std::string> class_;
  // Read from the attribute `type`, despite the member's name.
  std::optional<SiteType> geom_type;
  std::optional<std::uint8_t> group;
  std::optional<std::string> material;
  std::optional<std::array<float, 4>> rgba;
  std::optional<std::vector<float>> size;
  std::optional<std::array<float, 6>> from_to;
  std::optional<std::array<float, 3>> pos;
  // From here to `z_axis` come alternative ways to write an orientation. They are stored side by
  // side as written; the record neither converts them nor picks one when several are present.
  std::optional<std::array<float, 4>> quat;
  std::optional<std::array<float, 3>> euler;
  std::optional<std::array<float, 4>> axis_angle;
  std::optional<std::array<float, 6>> xy_axes;
  std::optional<std::array<float, 3>> z_axis;
  std::string info;

  bool operator==(const Site&) const = default;
};

inline auto mjcf_declaration(std::type_identity<Site>) {
  return decl::element<Site>(
      "Site",
      decl::key("@name", &Site::name),
      decl::key("@class", &Site::class_),
      decl::key("@type", &Site::geom_type),
      decl::key("@group", &Site::group),
      decl::key("@material", &Site::material),
      decl::key("@rgba", &Site::rgba),
      decl::key("@size", &Site::size),
      decl::key("@fromto", &Site::from_to),
      decl::key("@pos", &Site::pos),
      decl::key("@quat", &Site::quat),
      decl::key("@euler", &Site::euler),
      decl::key("@axisangle", &Site::axis_angle),
      decl::key("@xyaxes", &Site::xy_axes),
      decl::key("@zaxis", &Site::z_axis),
      decl::key("@__info", &Site::info));
}

}  // namespace mjcf_parser::model
