#pragma once

// Named frames fixed to a link or to the world, drawn with a simple shape.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"
#include "velkora_scene_descriptor/visuals/color.hpp"

namespace velkora_scene_descriptor::multibody::site {

enum class SiteShape : std::uint8_t {
  /// Radius.
  Sphere = 0,
  /// Radius, half height.
  Capsule = 1,
  /// Radius, half height.
  Cylinder = 2,
  /// Half extents along x, y and z.
  Box = 3,
};

constexpr auto serde_declaration(std::type_identity<SiteShape>) {
  return serde::unit_enum<SiteShape>("SiteShape", "Sphere", "Capsule", "Cylinder", "Box");
}

struct Site {
  std::optional<std::string> name;
  /// In the owner's frame (the link, or the world for a world-level site).
  Eigen::Vector3f position = Eigen::Vector3f::Zero();
  /// x, y, z, w; not normalised.
  Eigen::Quaternionf orientation = Eigen::Quaternionf::Identity();
  SiteShape shape = SiteShape::Sphere;
  std::uint8_t group = 0;
  /// A render material of the world's assets.
  std::optional<std::string> material;
  visuals::Color rgba{{0.5f, 0.5f, 0.5f, 1.0f}};
  std::array<float, 3> size{};
  /// A segment: start x, y, z then end x, y, z; stored as given.
  std::optional<std::array<float, 6>> from_to;

  /// The name when present; unless `keep_asset_names`, also the material when present.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);
};

constexpr auto serde_declaration(std::type_identity<Site>) {
  using namespace serde;
  return record<Site>("Site", field("name", &Site::name), field("position", &Site::position),
                      field("orientation", &Site::orientation), field("shape", &Site::shape),
                      field("group", &Site::group), field("material", &Site::material), field("rgba", &Site::rgba),
                      field("size", &Site::size), field("from_to", &Site::from_to));
}

}  // namespace velkora_scene_descriptor::multibody::site
