#pragma once

#include <cstdint>
#include <vector>

#include <Eigen/Core>

#include "pipeline/inertia_force/inertia_tree_factor.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/pipeline/inertia_force/negative_eigenpairs.hpp"

namespace tarvensim_core::pipeline::inertia_force {

/// The fast-turn call's working storage, taken from the thread's pools as one block: a call on
/// an articulation the size of the last allocates nothing.
struct ImplicitProductsScratch {
  /// The step's link kinematics, whose velocities D's passes rewrite.
  data::kinematics::LinkKinematics links;
  std::vector<float> c_v;
  std::vector<std::uint64_t> parents;
  /// M in double where the step keeps it in floats alone.
  Eigen::MatrixXd mass;
  /// D, c_v's entries of the articulation, and c_v′.
  Eigen::MatrixXd jacobian;
  Eigen::VectorXd products, implicit;
  InertiaTreeFactor factor;
  InertiaTreeFactor::Reduced reduced;
  /// C = (D̃ + D̃ᵀ)/2.
  Eigen::MatrixXd symmetric;
  NegativeEigenpairsScratch eigenpairs;
  /// The implicit system's weights and matrix.
  std::vector<double> system;

  /// Nothing to clear: every call sizes and writes what it reads.
  void reset() {}
};

}  // namespace tarvensim_core::pipeline::inertia_force
