#pragma once

// What both solvers do at the start of a solve and after every forward kinematics.

#include <algorithm>
#include <span>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_ik/model.hpp"
#include "tarvensim_ik/utils.hpp"

namespace tarvensim_ik::solve_support {

/// A pooled copy of the start positions, which must be exactly the chain's positions.
inline utils::Pooled<std::vector<float>> start_positions(const tarvensim_hl::model::chain::LinkChain& chain,
                                                         std::span<const float> dof_pos, utils::Pools& pools) {
  if (dof_pos.size() != chain.dof_pos_indices.size()) {
    tarven_utils::fault(fmt::format("assertion `left == right` failed\n  left: {}\n right: {}", dof_pos.size(),
                                    chain.dof_pos_indices.size()));
  }
  auto q = tarven_utils::mem::object::ObjectPools::take_sized<std::vector<float>>(pools, dof_pos.size());
  std::ranges::copy(dof_pos, q->begin());
  return q;
}

/// A chain configuration with its forward kinematics and end link pose.
struct Evaluated {
  utils::IkForwardKinematicsResult kinematics;
  utils::Pose end_link;
};

inline Evaluated evaluate(const tarvensim_hl::model::chain::LinkChainRef& chain, std::span<const float> dof_pos,
                          const model::SolveFrames& frames, utils::Pools& pools) {
  utils::IkForwardKinematicsResult kinematics =
      utils::ik_forward_kinematics(chain.viewer.scene(), chain.chain, dof_pos, frames.base, pools);
  const utils::Pose end_link = model::end_link_pose(kinematics);
  return {std::move(kinematics), end_link};
}

}  // namespace tarvensim_ik::solve_support
