#pragma once

// What a picking backend reports: for one pointer and one camera, the entities under
// the pointer with where the ray met them, nearest first.

#include <optional>
#include <utility>
#include <vector>

#include <Eigen/Core>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/picking/pointer.hpp"

namespace app_framework::picking {

struct HitData {
  ecs::Entity camera;
  /// Distance along the ray from the camera's near plane, world units.
  float depth = 0.0f;
  std::optional<Eigen::Vector3f> position;
  /// Facing the ray.
  std::optional<Eigen::Vector3f> normal;
  bool operator==(const HitData&) const = default;
};

/// A backend's message. `order` is the camera's order: hits through a camera drawn
/// later (on top) win over those through one drawn earlier.
struct PointerHits {
  PointerId pointer;
  int order = 0;
  std::vector<std::pair<ecs::Entity, HitData>> picks;
};

}  // namespace app_framework::picking
