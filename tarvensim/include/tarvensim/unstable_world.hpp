#pragma once

// Worlds that a step left with DOF positions or velocities holding a NaN, an
// infinity or a value whose square overflows, and the error of a call that
// stepped several worlds.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>

#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/joint/joint_set.hpp"

namespace tarvensim::simulator {

/// One world whose state a step left non-finite.
struct UnstableWorld {
  /// The world's frame count after that step.
  std::uint32_t frame = 0;
  /// The first DOF that is not finite (see `first_non_finite_dof`).
  std::uint64_t dof = 0;
};

/// The first DOF (an index into `dof_vel`) whose velocity is not finite: a NaN, an
/// infinity, or a value whose square overflows (above about 1.8e19); when every
/// velocity is finite, the first DOF of the joint of the first such position
/// coordinate; nullopt when all are finite. The finite case costs one pass
/// over each array. A non-finite coordinate past every joint's block faults.
std::optional<std::uint64_t> first_non_finite_dof(const tarvensim_core::model::joint::JointSet& joints,
                                                  const tarvensim_core::data::kinematics::DofKinematics& dofs);

/// The error of a call that stepped several worlds and left some non-finite: the
/// lowest-indexed one, and how many others.
struct UnstableWorlds {
  std::size_t world = 0;
  UnstableWorld first;
  std::size_t more = 0;

  /// "world {} is unstable after step {}: DOF {} is not finite", followed by
  /// " and {} more worlds" when `more` is not 0.
  std::string message() const;
};

/// Gathers the unstable worlds of one call from any thread. Only a world that is
/// unstable takes the lock, so stable steps pay nothing for it, and a call with none
/// reads its result without it.
class UnstableWorldsCollector {
public:
  void record(std::size_t world, const UnstableWorld& unstable);
  /// The call's error once every world has been stepped, if any world was recorded.
  std::expected<void, UnstableWorlds> result() const;

private:
  mutable std::mutex mutex_;
  std::optional<UnstableWorlds> worlds_;
  /// Set (under the lock) once `worlds_` holds a world.
  std::atomic<bool> recorded_{false};
};

}  // namespace tarvensim::simulator
