#pragma once

// Cameras placed in the scene: the hierarchy's static cameras and each link's cameras,
// posed relative to their parent frame.

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"

namespace velkora_scene_descriptor::visuals {

/// How a camera's position follows its parent.
enum class PositionTrack : std::uint8_t {
  /// Not tied to the parent.
  Free = 0,
  /// Fixed in the parent's frame: moves and turns with the parent.
  FixedLocal = 1,
  /// Offset fixed in the world frame: follows the parent's position only.
  FixedWorld = 2,
};

constexpr auto serde_declaration(std::type_identity<PositionTrack>) {
  return serde::unit_enum<PositionTrack>("PositionTrack", "Free", "FixedLocal", "FixedWorld");
}

/// How a camera's orientation follows its parent.
enum class RotationTrack : std::uint8_t {
  Free = 0,
  FixedLocal = 1,
  FixedWorld = 2,
  /// Always looks at the link named by `track_target`.
  LookAtLink = 3,
};

constexpr auto serde_declaration(std::type_identity<RotationTrack>) {
  return serde::unit_enum<RotationTrack>("RotationTrack", "Free", "FixedLocal", "FixedWorld", "LookAtLink");
}

/// A document gives every field but `name` and `track_target`; the initialisers are the
/// values a camera built in code starts from.
struct Camera {
  std::optional<std::string> name;
  /// Local to the parent frame (the link, or the world for a static camera).
  Eigen::Vector3f position = Eigen::Vector3f::UnitZ();
  /// x, y, z, w; kept as given, never normalised here.
  Eigen::Quaternionf orientation = Eigen::Quaternionf::Identity();
  PositionTrack position_track = PositionTrack::Free;
  RotationTrack rotation_track = RotationTrack::Free;
  /// The link `LookAtLink` looks at.
  std::optional<std::string> track_target;
  bool orthographic = false;
  /// Vertical field of view in degrees.
  float fovy = 45.0f;
  bool depth_only = false;
  /// Clipping distances; 0 takes them from the global settings.
  float znear = 0.0f;
  float zfar = 0.0f;
  /// Speeds towards the tracked position and orientation; 0 means no limit.
  float track_position_speed = 0.0f;
  float track_rotation_speed = 0.0f;
  /// Render resolution in pixels.
  std::size_t resolution_x = 1;
  std::size_t resolution_y = 1;

  /// The name and the tracked link, each when present; the flag for asset names has no
  /// effect.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);
};

constexpr auto serde_declaration(std::type_identity<Camera>) {
  using namespace serde;
  using C = Camera;
  return record<C>(
      "Camera", field("name", &C::name), field("position", &C::position), field("orientation", &C::orientation),
      field("position_track", &C::position_track), field("rotation_track", &C::rotation_track),
      field("track_target", &C::track_target), field("orthographic", &C::orthographic), field("fovy", &C::fovy),
      field("depth_only", &C::depth_only), field("znear", &C::znear), field("zfar", &C::zfar),
      field("track_position_speed", &C::track_position_speed), field("track_rotation_speed", &C::track_rotation_speed),
      field("resolution_x", &C::resolution_x), field("resolution_y", &C::resolution_y));
}

}  // namespace velkora_scene_descriptor::visuals
