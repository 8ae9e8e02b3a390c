#pragma once

// The per-world loop of the inverse-kinematics solves: each world is solved from
// its own chain positions on the worker pool, writing one result row.

#include <span>
#include <vector>

#include <pybind11/numpy.h>

#include "data/scene_data.hpp"
#include "ik/ik_chain.hpp"
#include "tarvensim_ik/damped_least_squares.hpp"
#include "tarvensim_ik/gauss_newton.hpp"

namespace tarvensim_python::ik {

/// The solves of every selected world, in world order.
struct SolvedWorlds {
  /// Rows of (iterations, residual, solved positions…), shape (*data.shape, num_dof_pos + 2).
  pybind11::array_t<float> rows;
  /// Why each world's solve ended.
  std::vector<tarvensim_ik::utils::IkStopReason> stop_reasons;
};

/// `targets` holds one pose (x, y, z, i, j, k, w) for every world, or one per world
/// when `per_world`; a quaternion is divided by its length before the solve. The
/// solves run without the interpreter lock; a signal handler that raises (Ctrl-C)
/// ends them within a poll interval and its exception is thrown.
SolvedWorlds solve_worlds(const PyIkChain& chain, const data::PySceneData& data, std::span<const float> targets,
                          bool per_world, const tarvensim_ik::damped_least_squares::DlsConfig& config);
SolvedWorlds solve_worlds(const PyIkChain& chain, const data::PySceneData& data, std::span<const float> targets,
                          bool per_world, const tarvensim_ik::gauss_newton::GaussNewtonConfig& config);

}  // namespace tarvensim_python::ik
