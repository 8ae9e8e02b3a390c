#pragma once

// The records of the SDF pair tester: one batched pair and the tester's tuning.
//
// The batches store an SDF pair as the item of their SDF batch (both sides as
// SdfPairShape, world orientations, offset of B, pair handle, margin, flipped) and
// hold one options record, created with the defaults of SdfPairSettings; the
// collision stage installs `sdf_pair_options(...)` before every batch execution.

#include <cstdint>

#include "phys_collision/collision_tasks/pair_item.hpp"
#include "phys_collision/collision_tasks/sdf_pair_settings.hpp"

namespace phys_collision::collision_tasks::sdf_pair_tester {

/// initial_points 40, iterations 10, max_contacts 4, objective_tolerance 1e-5,
/// gradient_tolerance 1e-5, initial_step 1, step_shrink 0.5, sufficient_decrease 0.1,
/// min_step 1e-5, merge_distance 0.001, plane_tolerance 0.005, merge_normal_cosine
/// 0.995, min_alignment_cosine 0.70710677.
using SdfPairOptions = batches::SdfPairSettings;

/// Sdf (shape handle), Sphere, Cuboid, Capsule or Cylinder; the axis is local y.
using SdfPairShape = batches::SdfPairShape;

/// One batched pair; `handle` is the pair's 64-bit handle in the batches' pair table
/// (low 32 bits index, high 32 bits generation).
using SdfPair = batches::SdfPairItem;

/// The options of one batch execution: the model's seed count (`sdf_initpoints`) and
/// line-search count (`sdf_iterations`), every other field at its default. Inline: the
/// collision stage installs it every step, and a record returned from a call was stored in
/// pieces and read back whole (a stalled load a step).
inline SdfPairOptions sdf_pair_options(std::uint64_t sdf_initpoints, std::uint64_t sdf_iterations) {
  SdfPairOptions options;
  options.initial_points = sdf_initpoints;
  options.iterations = sdf_iterations;
  return options;
}

}  // namespace phys_collision::collision_tasks::sdf_pair_tester
