#pragma once

#include <cstdint>

#include <Eigen/Core>

namespace tarvensim_collision::low::data {

/// One contact point between collider A (the smaller index) and collider B.
struct Contact {
  /// Dynamic link of each collider; 0 for the world link and for mocap bodies.
  std::uint64_t link_a = 0;
  std::uint64_t link_b = 0;
  std::uint64_t collider_a = 0;
  std::uint64_t collider_b = 0;
  /// Unit normal in world axes, from A to B.
  Eigen::Vector3f normal = Eigen::Vector3f::Zero();
  /// World point on A's side.
  Eigen::Vector3f position = Eigen::Vector3f::Zero();
  /// Signed distance along `normal` minus the pair margin: ≤ 0 within the margin.
  float depth = 0.0f;
  /// The contact's identity within its pair, stable between steps where the
  /// tester supplies one.
  std::uint32_t feature_id = 0;
};

}  // namespace tarvensim_collision::low::data
