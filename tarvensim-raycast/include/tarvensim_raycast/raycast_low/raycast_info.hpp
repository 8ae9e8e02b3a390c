#pragma once

#include <cstdint>
#include <string_view>

#include <Eigen/Core>

#include "phys_collision/raycast/ray.hpp"

namespace tarvensim_raycast::raycast_low {

/// One cast: the ray (unit direction, world), how far to look, and whether a ray
/// starting inside a collider hits it (at distance 0).
struct RaycastInfo {
  phys_collision::raycast::Ray ray;
  float max_distance = 0.0f;
  bool enable_inside_hit = false;
};

/// The nearest collider along a ray.
struct ClosestRayHit {
  /// Index in the scene's collider list.
  std::uint64_t collider = 0;
  float distance = 0.0f;
  /// Unit, world axes, pointing back towards the ray.
  Eigen::Vector3f normal = Eigen::Vector3f::Zero();
};

/// An immediate cast without a broad-phase workspace to read.
class RaycastError {
public:
  std::string_view message() const {
    return "immediate raycast requires BroadPhaseModel::report_flags.workspace = true and a completed BroadPhase "
           "stage";
  }
};

}  // namespace tarvensim_raycast::raycast_low
