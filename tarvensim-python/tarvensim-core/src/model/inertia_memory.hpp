#pragma once

// The memory a step needs for the joint-space inertia, checked before the step.

#include <cstddef>
#include <cstdint>

#include "tarvensim_core/model/model.hpp"

namespace tarvensim_python::model {

/// The sizes of a model's joint-space inertia that a step's memory depends on, read from
/// its articulations once, when the model is wrapped (they never change after).
struct InertiaMemory {
  /// The DOF count of the largest articulation.
  std::uint64_t largest_tree_dofs = 0;
  /// With Σ = Σ n² over the articulations and N the largest n: one world's dense blocks
  /// in single and in double precision, 12 Σ bytes.
  double world_bytes = 0.0;
  /// What each thread that steps a world holds: the step's own copies of the blocks
  /// (12 Σ) and the largest block's double-precision factor and its copy (16 N²).
  double thread_bytes = 0.0;

  static InertiaMemory of(const tarvensim_core::model::Model& model);

  /// Raises MemoryError "the joint-space inertia of a 20000-DOF tree needs 14.9 GiB"
  /// (the largest articulation's DOF count) when stepping `worlds` worlds needs more
  /// memory than the process can have: as measured, a 2000-link chain's first step grows
  /// a process by 40 N² bytes, and each further world stepped on the same thread by 12 N².
  void require(std::size_t worlds) const;
};

}  // namespace tarvensim_python::model
