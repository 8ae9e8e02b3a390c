#pragma once

#include <vector>

#include "pipeline/inertia_force/inertia_matrix_walk.hpp"
#include "pipeline/kept_small_result.hpp"
#include "tarvensim_core/pipeline/inertia_force/inverse_dynamics.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"

namespace tarvensim_core::pipeline::inertia_force {

/// The inertia stage's scratch, taken from the pools as one block: one take and one return
/// a step instead of one for each vector.
struct InertiaStageScratch {
  /// IC_i of the mass-matrix walk, and the walk's entries (kept for the model they were
  /// gathered for).
  std::vector<velkora_math::spatial::spatial_inertia::ArticulatedBodyInertia> composite;
  WalkEntries walk;
  /// q̈ = 0 of the bias force's inverse dynamics (zero as its resize leaves it: nothing
  /// else writes it), and its a_i and f_i.
  std::vector<float> zero_acc;
  std::vector<MotionVector> link_accelerations;
  std::vector<ForceVector> link_forces;
  /// The thread's last small mass matrix with armatures (eight rows at most), keyed by the
  /// walk's skip bound, the links' parent transforms, their inertias and the armatures.
  KeptSmallResult<4, 64> kept_matrix;

  /// Each vector is sized by its user and every entry read is written first: the block is
  /// reused as it was returned, allocations and all (the kept matrix and the walk's entries,
  /// keyed by their inputs, are right for any taker).
  void reset() {}
};

}  // namespace tarvensim_core::pipeline::inertia_force
