#include "render_toolkit/driver/light.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include <Eigen/Geometry>

#include "app_framework/app/app.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/pbr/lights.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::driver::light {

namespace af = app_framework;
using spawn::camera::Track;

namespace {

constexpr std::string_view kLogTarget = "render_toolkit::driver::light";

/// The global transform of a tracked body; none (with a warning) while it has none yet.
/// A body that does not exist is a broken invariant.
std::optional<Eigen::Affine3f> body_transform(const af::ecs::World& world, af::ecs::Entity body) {
  if (!world.is_alive(body)) tarven_utils::fault(kParentNotFound);
  if (const auto* global = world.get<af::transform::GlobalTransform>(body)) return global->affine;
  TARVEN_LOG_WARN(kLogTarget, "{}", kParentNotFound);
  return std::nullopt;
}

/// The rotation whose −Z points along `direction` with +Y as close to `up` as it can be;
/// a zero direction keeps −Z.
Eigen::Quaternionf looking_to(const Eigen::Vector3f& direction, const Eigen::Vector3f& up) {
  if (direction.squaredNorm() == 0.0f) return Eigen::Quaternionf::Identity();
  const Eigen::Vector3f back = -direction.normalized();
  Eigen::Vector3f right = up.cross(back);
  if (right.squaredNorm() < 1e-12f) right = back.unitOrthogonal();  // looking straight along up
  right.normalize();
  Eigen::Matrix3f basis;
  basis << right, back.cross(right), back;
  return Eigen::Quaternionf(basis).normalized();
}

Eigen::Quaternionf looking_at(const Eigen::Vector3f& from, const Eigen::Vector3f& target) {
  return looking_to(target - from, Eigen::Vector3f::UnitZ());
}

/// The smoothed position: with t = s·dt (at most 1), the current position C moved onto
/// the sphere |X − T| = |D − T| travels towards D on the great arc,
///   X = T + (sin((1 − t)θ)(C − T) + sin(tθ)(D − T)) / sin θ,  cos θ = (C − T)·(D − T) / |D − T|²,
/// or straight when either distance is too small to give a direction.
Eigen::Vector3f arc_towards(const Eigen::Vector3f& current, const Eigen::Vector3f& desired,
                            const Eigen::Vector3f& target, float t) {
  const float d_new = (desired - target).norm();
  const float d_cur = (current - target).norm();
  if (d_new < 1e-5f || d_cur < 0.001f) return current * (1 - t) + desired * t;
  const Eigen::Vector3f c = target + (current - target) * (d_new / d_cur);
  const float theta = std::acos(std::clamp((c - target).dot(desired - target) / (d_new * d_new), -1.0f, 1.0f));
  if (theta < 1e-6f || std::numbers::pi_v<float> - theta < 1e-6f) return c;
  return target + (std::sin((1 - t) * theta) * (c - target) + std::sin(t * theta) * (desired - target)) / std::sin(theta);
}

/// A light aimed at `target` from the anchor's frame: at D = P + R·offset, facing T.
void aim(af::transform::Transform& pose, const Track& track, const Eigen::Affine3f& anchor,
         const Eigen::Vector3f& target, float dt) {
  const Eigen::Matrix3f r = anchor.linear().colwise().normalized();
  const Eigen::Vector3f desired = anchor.translation() + r * track.offset;
  if (track.snap) {
    pose.translation = desired;
    pose.rotation = looking_at(desired, target);
    return;
  }
  // Rates above one frame's worth would overshoot; a slow frame catches up instead.
  const float t = std::min(track.position_smoothing * dt, 1.0f);
  pose.translation = track.position_smoothing <= 0 ? desired : arc_towards(pose.translation, desired, target, t);
  const Eigen::Quaternionf facing = looking_at(pose.translation, target);
  pose.rotation = track.rotation_smoothing > 0
                      ? pose.rotation.slerp(std::min(track.rotation_smoothing * dt, 1.0f), facing).normalized()
                      : facing;
}

}  // namespace

void update_tracking_light_sys(af::ecs::World& world) {
  const af::app::Time* time = world.get_resource<af::app::Time>();
  if (!time) return;
  const float dt = static_cast<float>(time->delta_secs());
  for (const af::ecs::Entity light :
       af::ecs::query<af::ecs::Entity, af::ecs::With<Track>, af::ecs::With<af::transform::Transform>>(world).entities()) {
    if (!world.has<af::pbr::DirectionalLight>(light) && !world.has<af::pbr::SpotLight>(light)) continue;
    const Track track = *world.get<Track>(light);
    const std::optional<Eigen::Affine3f> target = body_transform(world, track.target);
    std::optional<Eigen::Affine3f> anchor;
    if (track.anchor && !(anchor = body_transform(world, *track.anchor))) continue;
    if (!target) continue;
    af::transform::Transform pose = *world.get<af::transform::Transform>(light);
    if (anchor) aim(pose, track, *anchor, target->translation(), dt);
    else pose.translation = target->translation() + track.offset;  // world axes; orientation kept
    (*world.get_mut<af::transform::Transform>(light)).set_if_neq(pose);
    if (track.snap) (*world.get_mut<Track>(light))->snap = false;
  }
}

void LightTrackingPlugin::build(af::app::App& app) {
  app.add_systems(af::app::Update, af::app::system("update_tracking_light_sys", update_tracking_light_sys));
}

}  // namespace render_toolkit::driver::light
