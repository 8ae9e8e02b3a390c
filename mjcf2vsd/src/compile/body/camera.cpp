/*
 * Converts a parsed camera into its scene descriptor form. The tracking mode is split into
 * separate position and rotation behaviour, the orientation is resolved by the shared orientation
 * compiler, and unset attributes get defaults. A failed orientation is the one error returned;
 * unsupported modes only log a warning and use a near equivalent.
 */
#include "mjcf2vsd/compile/body/camera.hpp"

#include <tarven_utils/plain_log.hpp>

namespace mjcf2vsd::compile::body::camera {

namespace {
namespace vsd = velkora_scene_descriptor;
using mjcf_parser::model::TrackMode;
using vsd::visuals::PositionTrack;
using vsd::visuals::RotationTrack;

constexpr std::string_view TARGET = "mjcf2vsd::compile::body::camera";
}  // namespace

std::pair<PositionTrack, RotationTrack> compile_track_mode(const mjcf_parser::model::Camera& camera) {
  // An unset mode counts as fixed, which keeps both position and rotation local. Track holds both
  // in the world frame, and targetbody keeps a local position while the rotation looks at the
  // link.
  switch (camera.mode.value_or(TrackMode::fixed)) {
    case TrackMode::fixed: break;
    case TrackMode::trackcom:
      tarven_utils::plain_log::warn(
          TARGET, [] { return std::string("Camera mode 'trackcom' is not supported yet, fallback to 'track'"); });
      // The fallthrough is the fallback itself: the case after each warning supplies the result,
      // so the order of these cases matters.
      [[fallthrough]];
    case TrackMode::track: return {PositionTrack::FixedWorld, RotationTrack::FixedWorld};
    case TrackMode::targetbodycom:
      tarven_utils::plain_log::warn(TARGET, [] {
        return std::string("Camera mode 'targetbodycom' is not supported yet, fallback to 'targetbody'");
      });
      [[fallthrough]];
    case TrackMode::targetbody: return {PositionTrack::FixedLocal, RotationTrack::LookAtLink};
  }
  return {PositionTrack::FixedLocal, RotationTrack::FixedLocal};
}

// Taken by value so that the name and target strings can be moved out. The orientation and
// tracking mode are worked out first, while the camera is still whole.
common::Result<vsd::visuals::Camera> compile(mjcf_parser::model::Camera camera,
                                             const context::CompileOptions& options) {
  auto orientation = common::OrientationCompiler::of(camera).compile(options, camera.info);
  if (!orientation) return std::unexpected(orientation.error());
  const auto [position_track, rotation_track] = compile_track_mode(camera);

  vsd::visuals::Camera out;
  out.name = std::move(camera.name);
  out.position = camera.pos ? Eigen::Vector3f((*camera.pos)[0], (*camera.pos)[1], (*camera.pos)[2])
                            : Eigen::Vector3f::Zero();
  // The resolved rotation is normalized here, so the stored camera orientation has unit length
  // even if rounding left it slightly off.
  out.orientation = orientation->normalized();
  out.position_track = position_track;
  out.rotation_track = rotation_track;
  out.track_target = std::move(camera.target);
  out.orthographic = camera.orthographic.value_or(false);
  out.fovy = camera.fovy.value_or(45.0f);
  out.depth_only = camera.depth_only.value_or(false);
  // Clip planes and tracking speeds that are not written are stored as zero, with no log message
  // or error.
  out.znear = camera.znear.value_or(0.0f);
  out.zfar = camera.zfar.value_or(0.0f);
  out.track_position_speed = camera.track_pos_speed.value_or(0.0f);
  out.track_rotation_speed = camera.track_rot_speed.value_or(0.0f);
  const auto resolution = camera.resolution.value_or(std::array<std::uint64_t, 2>{1, 1});
  out.resolution_x = resolution[0];
  out.resolution_y = resolution[1];
  return out;
}

}  // namespace mjcf2vsd::compile::body::camera
