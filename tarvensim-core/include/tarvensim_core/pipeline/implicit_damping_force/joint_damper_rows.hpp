#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tarvensim_core/model/scene/low_phy_scene.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

/// The joint dampers' unit rows of one model: every DOF of a joint j with dampings[j] > 0
/// (NaN excluded), in joint order, with its joint's damping, and the runs of rows whose DOFs
/// move one articulation. All of it is the model's, so it is gathered, and each DOF's link
/// and articulation checked, once; a step looks up each run's group alone.
struct JointDamperRows {
  /// Rows [previous run's end, end) move scene articulation `articulation`.
  struct Run {
    std::uint64_t articulation = 0;
    std::uint64_t end = 0;
  };

  std::vector<std::uint64_t> dofs;
  std::vector<float> dampings;
  std::vector<Run> runs;
  /// The identity of the model the rows were gathered for, 0 for none (identities start at 1).
  std::uint64_t model_uid = 0;

  /// Gathers the rows of `joints` with `joint_dampings` (a value a joint at least) over the scene's
  /// maps, for the model `uid`. Faults when a DOF's link or the link's articulation is outside
  /// its map ("degree of freedom {dof} out of range ({size})", "link ..."), the rows then
  /// kept for no model.
  void gather(const model::scene::LowPhyScene& scene, std::span<const model::joint::LowJoint> joints,
              std::span<const float> joint_dampings, std::uint64_t uid);
};

}  // namespace tarvensim_core::pipeline::implicit_damping_force
