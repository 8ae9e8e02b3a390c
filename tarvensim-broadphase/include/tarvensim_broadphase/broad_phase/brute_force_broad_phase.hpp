#pragma once

// The broad phase that reads no bound: every pair of colliders the filters accept
// is a candidate, and all geometric rejection is left to the narrow phase.

#include <string>
#include <string_view>
#include <utility>

#include "tarvensim_broadphase/broad_phase/execute_broad_phase.hpp"
#include "tarvensim_broadphase/broad_phase/full_pair_filter.hpp"

namespace tarvensim_broadphase::broad_phase {

/// "BruteForce", kind 2. The pairs come in lexicographic order (i, j), i < j, planes,
/// colliders of one node and root colliders included; n·(n − 1)/2 filter calls.
class BruteForceBroadPhase final : public ExecuteBroadPhase {
public:
  explicit BruteForceBroadPhase(FullPairFilter filter) : filter(std::move(filter)) {}

  std::string_view name() const override { return "BruteForce"; }
  AccelerationStructureKind acceleration_structure_kind() const override {
    return AccelerationStructureKind::BruteForce;
  }
  void solve(BroadPhaseContext& ctx) const override;
  std::string debug() const override;

  FullPairFilter filter;
};

}  // namespace tarvensim_broadphase::broad_phase
