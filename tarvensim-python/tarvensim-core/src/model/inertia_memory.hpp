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
  /// Σ n² over the articulations: the floats of one world's dense blocks.
  std::uint64_t mass_matrix_floats = 0;

  static InertiaMemory of(const tarvensim_core::model::Model& model);

  /// Raises MemoryError "the joint-space inertia of a 20000-DOF tree needs 7.5 GiB"
  /// (the largest articulation's DOF count) when stepping `worlds` worlds needs more
  /// memory than the process can have: each world keeps its dense blocks (Σ n² floats)
  /// and a step factorises the largest block in double precision, a factor and a copy
  /// (2 n² doubles).
  void require(std::size_t worlds) const;
};

}  // namespace tarvensim_python::model
