#pragma once

// The arm's clearance from its environment in FCL's eyes.

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/arm7_scene.hpp"
#include "support/fcl_oracle.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"

namespace motion_planner_testing {

/// FCL's smallest signed distance between an arm collider and the environment, with
/// the world posed at `q` by the engine's own forward kinematics.
inline double fcl_clearance(Arm7Scene& s, FclOracle& fcl, const std::vector<float>& q) {
  s.arm.pose(s.world_positions(q));
  fcl.place(s.arm.state.get<tarvensim_core::data::kinematics::GlobalTransforms>().transforms);
  double clearance = INFINITY;
  for (const char* env : {"floor", "table_top", "obstacle_box", "target_sphere", "cube_geom"}) {
    for (const std::uint64_t a : s.plan.chain_collider_indices()) {
      clearance = std::min(clearance, fcl.signed_distance(a, s.collider(env)));
    }
  }
  return clearance;
}

}  // namespace motion_planner_testing
