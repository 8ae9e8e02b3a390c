/*
 * Moves the tracking cameras once the bodies have moved. For each such camera the stage forms a
 * desired pose from its carrying body, the fixed pose in LowTrack and, for look-at cameras, the
 * target link's origin, then blends the pose stored in CameraData towards it. That stored pose is
 * both the previous result and the output, so smoothing carries over from one step to the next.
 * The helpers deal with the degenerate geometry, such as an eye on top of its target.
 */
#include "tarvensim/plugins/camera/update_cameras_stage.hpp"

#include <algorithm>
#include <cmath>

#include "tarven_utils/index_check.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/link/low_link_ops.hpp"

namespace tarvensim::plugins::camera {

namespace {

using tarvensim_core::data::kinematics::GlobalTransforms;
using tarvensim_hl::model::Pose;

constexpr float kPi = 3.1415927f;

/// The world rotation of a body whose global transform is `t`: t's rotation maps
/// world to body coordinates, so the body's rotation is its transpose.
Eigen::Quaternionf world_rotation(const velkora_math::spatial::transform::PluckerTransform& t) {
  return Eigen::Quaternionf(Eigen::Matrix3f(t.rotation.transpose())).normalized();
}

/// World position of a user link's origin: its carrying body's position, plus
/// that body's rotation applied to the link's offset from it.
Eigen::Vector3f link_origin(const tarvensim_hl::model::apparent::ApparentModel& apparent,
                            std::uint64_t low_link_count, const GlobalTransforms& transforms, std::uint64_t link) {
  // The map is found by user link index, the transform by the low index that the map yields; the
  // two kinds of index must not be mixed.
  const auto& map = tarven_utils::at_checked(apparent.low_link_maps, link);
  const auto& body =
      tarven_utils::at_checked(transforms.transforms, tarvensim_hl::model::link::carrying_index(map, low_link_count));
  // Without an offset the link's origin is its body's origin, and the rotation need not be
  // computed.
  if (!map.offset) return body.translation;
  return body.translation + world_rotation(body) * map.offset->translation;
}

}  // namespace

// Builds a camera frame whose Z column points from the target back to the eye, with X horizontal
// and Y as near to world up as possible. For an eye at (0, -2, 0) and a target at the origin, d is
// (0, -1, 0), r is (1, 0, 0) and u is (0, 0, 1). Returns nullopt where such a frame is undefined.
std::optional<Eigen::Quaternionf> look_at_rotation(const Eigen::Vector3f& eye, const Eigen::Vector3f& target) {
  const Eigen::Vector3f back = eye - target;
  const float distance = back.norm();
  // The negated comparison also rejects a NaN distance, which `distance <= 1e-6f` would let
  // through.
  if (!(distance > 1e-6f)) return std::nullopt;
  const Eigen::Vector3f d = back / distance;
  const Eigen::Vector3f side = Eigen::Vector3f::UnitZ().cross(d);
  const float side_norm = side.norm();
  // Looking straight up or down makes d parallel to world Z, so the cross product vanishes and
  // leaves no horizontal axis.
  if (!(side_norm > 1e-6f)) return std::nullopt;
  const Eigen::Vector3f r = side / side_norm;
  const Eigen::Vector3f u = d.cross(r);
  Eigen::Matrix3f m;
  m.col(0) = r;
  m.col(1) = u;
  m.col(2) = d;
  return Eigen::Quaternionf(m).normalized();
}

// Swings the camera around the target instead of cutting across. The current offset is first
// rescaled to the desired radius rho, so on the arc the new radius applies at once and alpha
// sweeps the angle. With the target at the origin, current (2, 0, 0), desired (0, 1, 0) and alpha
// 0.5, theta is 90 degrees and the result is about (0.707, 0.707, 0).
Eigen::Vector3f arc_interpolate(const Eigen::Vector3f& current, const Eigen::Vector3f& desired,
                                const Eigen::Vector3f& target, float alpha) {
  const Eigen::Vector3f linear = alpha * desired + (1.0f - alpha) * current;
  const Eigen::Vector3f v_d = desired - target;
  const float rho = v_d.norm();
  // If either point lies on the target there is no direction to swing from or to, so a plain
  // linear blend is used.
  if (rho < 1e-5f) return linear;
  const Eigen::Vector3f v_c = current - target;
  const float current_distance = v_c.norm();
  if (current_distance < 0.001f) return linear;
  const Eigen::Vector3f v_c_scaled = rho * v_c / current_distance;
  // Rounding can push the cosine slightly past ±1, where acos gives NaN; the clamp prevents that.
  const float theta = std::acos(std::clamp(v_c_scaled.dot(v_d) / (rho * rho), -1.0f, 1.0f));
  // sin(theta) is close to zero at both ends of the range, and the divisions by s below would blow
  // up.
  if (std::abs(theta) < 1e-6f || std::abs(kPi - theta) < 1e-6f) {
    return target + (1.0f - alpha) * v_c_scaled + alpha * v_d;
  }
  const float s = std::sin(theta);
  return target + v_c_scaled * (std::sin((1.0f - alpha) * theta) / s) + v_d * (std::sin(alpha * theta) / s);
}

Eigen::Quaternionf slerp_shorter(const Eigen::Quaternionf& from, const Eigen::Quaternionf& to, float beta) {
  Eigen::Vector4f a = from.coeffs();
  Eigen::Vector4f b = to.coeffs();
  float dot = a.dot(b);
  // q and -q are the same rotation, so flipping one of them on a negative dot takes the shorter
  // way round.
  if (dot < 0.0f) {
    b = -b;
    dot = -dot;
  }
  // Rounding can bring the dot of nearly equal unit quaternions to 1 or above, where acos yields 0
  // or NaN and the division by s breaks down.
  if (dot >= 1.0f) return from;
  const float theta = std::acos(dot);
  const float s = std::sin(theta);
  const Eigen::Vector4f c = a * (std::sin((1.0f - beta) * theta) / s) + b * (std::sin(beta * theta) / s);
  // Eigen's constructor takes w first, whereas coeffs() stores x, y, z, w.
  return Eigen::Quaternionf(c.w(), c.x(), c.y(), c.z());
}

void UpdateCamerasStage::run(const tarvensim_core::pipeline::StepContext& ctx) const {
  using tarvensim_core::query::query;
  const auto& [options, tracks, model] =
      query<const tarvensim_core::model::options::Options&, const LowTrackModel&, const CameraModel&>(
          ctx.model.store());
  const auto& [apparent, scene] =
      query<const tarvensim_hl::model::apparent::ApparentModel&, const tarvensim_core::model::scene::LowPhyScene&>(
          ctx.model.store());
  auto& data = query<CameraData&>(ctx.world);
  const auto& transforms = query<const GlobalTransforms&>(std::as_const(ctx.world));
  const float dt = options.timestep;
  const std::size_t count = std::min(tracks.tracks.size(), model.cameras.size());
  for (std::size_t i = 0; i < count; ++i) {
    const Camera& camera = model.cameras[i];
    if (camera.position_track == PositionTrack::Free && camera.rotation_track == RotationTrack::Free) continue;
    const LowTrack& track = tracks.tracks[i];
    const auto& body = tarven_utils::at_checked(transforms.transforms, track.body);
    Pose& pose = tarven_utils::at_checked(data.poses, i);
    // The body's rotation only for a track fixed in its frame: a camera that only
    // follows its position (MJCF's trackcom) never pays for the conversion.
    const bool local_position = camera.position_track == PositionTrack::FixedLocal;
    const bool local_rotation = camera.rotation_track == RotationTrack::FixedLocal;
    const Eigen::Quaternionf body_rotation =
        local_position || local_rotation ? world_rotation(body) : Eigen::Quaternionf::Identity();

    Eigen::Vector3f p_d = pose.position;
    if (local_position) p_d = body.translation + body_rotation * track.local.position;
    if (camera.position_track == PositionTrack::FixedWorld) p_d = body.translation + track.local.position;

    // Starting from the current rotation means that a free rotation, or a look-at camera without a
    // target link, keeps what it has.
    Eigen::Quaternionf q_d = pose.rotation;
    std::optional<Eigen::Vector3f> target;
    if (local_rotation) q_d = body_rotation * track.local.rotation;
    if (camera.rotation_track == RotationTrack::FixedWorld) q_d = track.local.rotation;
    if (camera.rotation_track == RotationTrack::LookAtLink && camera.track_target_link) {
      target = link_origin(apparent, scene.links.size(), transforms, *camera.track_target_link);
      // The aim is taken from the desired position, before smoothing. When no look-at frame
      // exists, the camera holds its last rotation.
      q_d = look_at_rotation(p_d, *target).value_or(pose.rotation);
    }

    Eigen::Vector3f p = p_d;
    // A speed of zero or less snaps straight to the desired position. Otherwise alpha is the share
    // of the way covered in this step: a timestep of 0.002 and a speed of 5 give 0.01.
    if (camera.track_position_speed > 0.0f) {
      const float alpha = dt * camera.track_position_speed;
      p = target ? arc_interpolate(pose.position, p_d, *target, alpha) : alpha * p_d + (1.0f - alpha) * pose.position;
    }
    Eigen::Quaternionf q = q_d;
    if (camera.track_rotation_speed > 0.0f) q = slerp_shorter(pose.rotation, q_d, dt * camera.track_rotation_speed);
    pose = {q, p};
  }
}

}  // namespace tarvensim::plugins::camera
