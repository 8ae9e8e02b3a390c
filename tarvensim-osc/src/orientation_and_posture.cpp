#include <cmath>

#include <Eigen/Geometry>

#include "tarven_utils/fault.hpp"
#include "tarvensim_osc/utils.hpp"

namespace tarvensim_osc::utils {

Eigen::Vector3f orientation_error(const Eigen::Matrix3f& desired, const Eigen::Matrix3f& current) {
  const Eigen::Vector3f sum = current.col(0).cross(desired.col(0)) + current.col(1).cross(desired.col(1)) +
                              current.col(2).cross(desired.col(2));
  return 0.5f * sum;
}

Eigen::VectorXf nullspace_torques(const Eigen::MatrixXf& inertia, const Eigen::MatrixXf& nullspace,
                                  const Eigen::VectorXf& target, const Eigen::VectorXf& positions,
                                  const Eigen::VectorXf& velocities, float gain) {
  if (target.size() != positions.size() || target.size() != velocities.size()) {
    tarven_utils::fault("Matrix addition/subtraction dimensions mismatch.");
  }
  // Critically damped for unit inertia.
  const Eigen::VectorXf acceleration = gain * (target - positions) - 2.0f * std::sqrt(gain) * velocities;
  return nullspace.transpose() * (inertia * acceleration);
}

}  // namespace tarvensim_osc::utils
