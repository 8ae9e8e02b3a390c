#pragma once

// The memory a step needs for the joint-space inertia, checked before the step.

#include <cstddef>

#include "tarvensim_core/model/model.hpp"

namespace tarvensim_python::model {

/// Raises MemoryError "the joint-space inertia of a 20000-DOF tree needs 7.5 GiB"
/// (the largest articulation's DOF count) when stepping `worlds` worlds of `model`
/// needs more memory than the process can have: each world keeps its dense blocks
/// (Σ n² floats) and a step factorises the largest block in double precision, a
/// factor and a copy (2 n² doubles).
void require_inertia_memory(const tarvensim_core::model::Model& model, std::size_t worlds);

}  // namespace tarvensim_python::model
