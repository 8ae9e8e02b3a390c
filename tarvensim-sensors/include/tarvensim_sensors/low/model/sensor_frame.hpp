#pragma once

#include <cstdint>

#include <Eigen/Core>

namespace tarvensim_sensors::low::model {

/// A rigid offset from a link that sensors attached to sites sit on: p_link = R_f · p_frame + t_f.
struct SensorFrame {
  Eigen::Matrix3f rotation = Eigen::Matrix3f::Identity();
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();
  /// The low-level link the frame is fixed to.
  std::uint64_t link = 0;
};

}  // namespace tarvensim_sensors::low::model
