#pragma once

#include <cstdint>

namespace phys_collision::collision_tasks::batches {

/// Tuning of the SDF pair task, held by Batches and handed to that task unchanged.
struct SdfPairSettings {
  /// Seed points per pair.
  std::uint64_t initial_points = 40;
  /// Line searches per seed point.
  std::uint64_t iterations = 10;
  std::uint64_t max_contacts = 4;
  float objective_tolerance = 1e-5f;
  float gradient_tolerance = 1e-5f;
  float initial_step = 1.0f;
  float step_shrink = 0.5f;
  float sufficient_decrease = 0.1f;
  float min_step = 1e-5f;
  float merge_distance = 0.001f;
  float plane_tolerance = 0.005f;
  float merge_normal_cosine = 0.995f;
  /// √0.5 in single precision.
  float min_alignment_cosine = 0.70710677f;
};

}  // namespace phys_collision::collision_tasks::batches
