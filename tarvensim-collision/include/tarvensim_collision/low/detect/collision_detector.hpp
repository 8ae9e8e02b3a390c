#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <Eigen/Core>

#include "phys_collision/collision_tasks/batches.hpp"
#include "tarvensim_collision/low/detect/pair_input.hpp"

namespace tarvensim_collision::low::detect {

/// One pair pushed into the narrow phase, at the position of its pair index.
struct PairRecord {
  std::uint64_t link_a = 0;
  std::uint64_t link_b = 0;
  std::uint64_t collider_a = 0;
  std::uint64_t collider_b = 0;
  /// World position of collider A.
  Eigen::Vector3f position_a = Eigen::Vector3f::Zero();
  float margin = 0.0f;
  /// A plane with a cuboid or a sphere: the tester's feature ids are kept.
  bool trust_features = false;
};

/// The narrow-phase batches and the pairs pushed into them; pooled per thread so
/// that steady-state detection allocates nothing.
struct CollisionDetector {
  /// Batches with every collision plug-in of the system registered (the height
  /// field's), so that terrain pairs are split into triangle children.
  CollisionDetector();

  phys_collision::collision_tasks::batches::Batches batches;
  std::vector<PairRecord> pairs;
  /// The world pose of each collider of the scene once a pair of the pass needed
  /// it, by collider index (a collider is in as many pairs as it has neighbours).
  std::vector<std::optional<ColliderPose>> poses;

  /// Empties the batches, the pair list and the poses, keeping their capacity.
  void reset();
};

}  // namespace tarvensim_collision::low::detect
