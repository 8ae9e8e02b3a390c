#pragma once

// The contacts of one pair from one test, in the pair's order (A, B):
// the normal points from B towards A, contact offsets are measured from A's position
// and depth is positive for penetration.

#include <array>
#include <cstdint>

#include <Eigen/Core>

namespace phys_collision::convex_contact_manifold {

struct ConvexContact {
  Eigen::Vector3f offset = Eigen::Vector3f::Zero();
  float depth = 0.0f;
  std::uint32_t feature_id = 0;
};

/// The default value is the neutral manifold: no contact, normal (1, 0, 0).
struct ConvexContactManifold {
  std::array<ConvexContact, 4> contacts{};
  /// The first `count` contacts are valid.
  std::uint64_t count = 0;
  /// Position of B minus position of A.
  Eigen::Vector3f offset_b = Eigen::Vector3f::Zero();
  Eigen::Vector3f normal = Eigen::Vector3f::UnitX();
};

}  // namespace phys_collision::convex_contact_manifold
