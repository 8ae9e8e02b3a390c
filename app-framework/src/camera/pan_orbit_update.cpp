/*
 * Moves each enabled orbit camera a step towards its targets every frame. Unset values are first
 * read from the transform, then the targets are limited, the values approach them, and the
 * transform and projection are rewritten if something moved. All of this works on a copy of the
 * controller, which is stored only when it differs.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app_framework/camera/orbit_math.hpp"
#include "pan_orbit_systems.hpp"

namespace app_framework::camera {

namespace {

constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;
/// The frame step assumed without a clock.
constexpr float kDefaultStep = 1.0f / 60.0f;

float clamp_optional(float value, std::optional<float> lower, std::optional<float> upper) {
  // The lower limit is applied last and wins if the two cross: 5 with upper 1 and lower 3 gives 3.
  if (upper) value = std::min(value, *upper);
  if (lower) value = std::max(value, *lower);
  return value;
}

/// Values left unset take what the transform shows: the radius is the distance to the
/// focus (an orthographic projection's scale), the angles those of its rotation. The
/// targets of the values set here, and the target focus, start where the camera is.
void initialise(PanOrbitCamera& pc, const transform::Transform& transform, const render::Projection& projection) {
  if (!pc.radius) {
    const auto* ortho = std::get_if<render::OrthographicProjection>(&projection.kind);
    pc.radius = std::max(ortho ? ortho->scale : (transform.translation - pc.focus).norm(), kMinRadius);
    pc.target_radius = *pc.radius;
  }
  const OrbitAngles angles = orbit_angles(pc.axis, transform.rotation);
  // Only an unset angle is replaced, so one given by the user keeps its value and its target.
  if (!pc.yaw) pc.target_yaw = *(pc.yaw = angles.yaw);
  if (!pc.pitch) pc.target_pitch = *(pc.pitch = angles.pitch);
  pc.target_focus = pc.focus;
  // The values now equal their targets or may do so, and no change would show; this makes the
  // camera get placed anyway.
  pc.force_update = true;
}

/// A target that is not a number is dropped: the camera stays where it is.
void clamp_targets(PanOrbitCamera& pc) {
  // Reads the optional values directly, so initialise must have run before.
  if (!std::isfinite(pc.target_yaw)) pc.target_yaw = *pc.yaw;
  if (!std::isfinite(pc.target_pitch)) pc.target_pitch = *pc.pitch;
  // Tests for NaN alone, so an infinite target can still be clamped: with an upper limit of 50 it
  // becomes 50.
  if (std::isnan(pc.target_radius)) pc.target_radius = *pc.radius;
  if (!pc.target_focus.allFinite()) pc.target_focus = pc.focus;
  pc.target_yaw = clamp_optional(pc.target_yaw, pc.yaw_lower_limit, pc.yaw_upper_limit);
  pc.target_pitch = clamp_optional(pc.target_pitch, pc.pitch_lower_limit, pc.pitch_upper_limit);
  // Comes after the optional limits, so wider ones cannot tip the camera over.
  if (!pc.allow_upside_down) pc.target_pitch = std::clamp(pc.target_pitch, -kQuarterTurn, kQuarterTurn);
  pc.target_radius = clamp_optional(pc.target_radius, std::max(pc.zoom_lower_limit, kMinRadius), pc.zoom_upper_limit);
  if (!std::isfinite(pc.target_radius)) pc.target_radius = *pc.radius;  // infinite without an upper limit
}

}  // namespace

void pan_orbit_update(std::optional<app::Res<app::Time>> time,
                      ecs::Query<std::tuple<ecs::Mut<PanOrbitCamera>, ecs::Mut<transform::Transform>,
                                            ecs::Mut<render::Projection>>> cameras) {
  const float dt = time ? static_cast<float>((*time)->delta_secs()) : kDefaultStep;
  cameras.for_each([&](ecs::Mut<PanOrbitCamera> controller, ecs::Mut<transform::Transform> transform,
                       ecs::Mut<render::Projection> projection) {
    const PanOrbitCamera& now = controller.read();
    if (!now.enabled) return;
    PanOrbitCamera next = now;
    if (!next.radius || !next.yaw || !next.pitch) initialise(next, transform.read(), projection.read());
    clamp_targets(next);
    next.yaw = approach(*next.yaw, next.target_yaw, next.orbit_smoothness, dt);
    next.pitch = approach(*next.pitch, next.target_pitch, next.orbit_smoothness, dt);
    next.radius = approach(*next.radius, next.target_radius, next.zoom_smoothness, dt);
    next.focus = approach(next.focus, next.target_focus, next.pan_smoothness, dt);

    const bool moved = next.force_update || next.yaw != now.yaw || next.pitch != now.pitch ||
                       next.radius != now.radius || next.focus != now.focus;
    // Clamping can change a target while the camera stands still, and that change must be stored
    // too.
    const bool targets_moved = next.target_yaw != now.target_yaw || next.target_pitch != now.target_pitch ||
                               next.target_radius != now.target_radius || next.target_focus != now.target_focus;
    if (!moved && !targets_moved) return;
    if (moved) {
      place_orbit_camera(next.focus, next.axis, *next.yaw, *next.pitch, *next.radius, *transform, *projection);
      // The cosine is negative past a quarter turn, as at pitch 2.0 with about -0.42.
      // pan_orbit_input reads the flag to reverse the yaw of a drag.
      next.is_upside_down = std::cos(*next.pitch) < 0;
      next.force_update = false;
    }
    *controller = next;
  });
}

}  // namespace app_framework::camera
