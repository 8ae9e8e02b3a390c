#pragma once

// `Track`: a light that follows a body. Without an anchor the light keeps `offset` from
// the target in world axes; with one, `offset` is in the anchor's frame and the light
// aims at the target. The smoothing rates are per second (0 follows exactly); `snap`
// makes the next update place the light without smoothing.

#include <optional>

#include <Eigen/Core>

#include "app_framework/ecs/entity.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::spawn::camera {

struct Track {
  /// The body whose frame holds the offset (aiming at a target body); none when tracking.
  std::optional<app_framework::ecs::Entity> anchor;
  /// The body followed (no anchor) or aimed at (with an anchor).
  app_framework::ecs::Entity target;
  Eigen::Vector3f offset = Eigen::Vector3f::Zero();
  float position_smoothing = 0.0f;
  float rotation_smoothing = 0.0f;
  bool snap = true;
  bool operator==(const Track&) const = default;
};

}  // namespace render_toolkit::spawn::camera

TARVEN_TYPE_NAME(render_toolkit::spawn::camera::Track, "render_toolkit::spawn::camera::Track");
