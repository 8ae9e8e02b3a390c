#pragma once

#include <cstdint>

#include <Eigen/Core>

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton::eigen_index {

/// A count or position as the matrices' index type.
inline Eigen::Index ix(std::uint64_t i) { return static_cast<Eigen::Index>(i); }

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton::eigen_index
