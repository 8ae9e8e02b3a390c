#pragma once

// FCL as an independent geometric oracle: the scene's colliders rebuilt as FCL
// shapes at the world poses of a world's `GlobalTransforms`, and the signed
// distance between two of them (negative: penetration depth).

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace motion_planner_testing {

class FclOracle {
public:
  explicit FclOracle(const tarvensim_core::model::scene::LowPhyScene& scene);
  ~FclOracle();

  /// Places every collider at its body's transform (links, then mocap bodies).
  void place(std::span<const velkora_math::spatial::transform::PluckerTransform> transforms);
  /// Distance between colliders a and b, or minus their penetration depth.
  double signed_distance(std::uint64_t a, std::uint64_t b) const;

private:
  struct Objects;
  const tarvensim_core::model::scene::LowPhyScene& scene_;
  std::unique_ptr<Objects> objects_;
};

}  // namespace motion_planner_testing
