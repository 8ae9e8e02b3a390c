#pragma once

// The broad phase over one uniform grid laid out afresh each step.
//
// Every collider with a usable world box goes into the workspace grid; colliders
// sharing a cell are candidates (no box test: the narrow phase rejects the ones
// that do not touch), each pair reported once from the lower corner of the two
// colliders' common cell range. Then every infinite plane is paired with every
// collider whose box reaches it. Colliders of one node and root colliders are
// paired like any others; two planes never are.

#include <string>
#include <string_view>
#include <utility>

#include "tarvensim_broadphase/broad_phase/execute_broad_phase.hpp"
#include "tarvensim_broadphase/broad_phase/full_pair_filter.hpp"

namespace tarvensim_broadphase::broad_phase {

/// "Grid", kind 1. Output: the grid pairs cell by cell (cells in the order they
/// received their first collider), within a cell by list position (ascending
/// colliders); then the plane pairs by plane, then by ascending collider. After a
/// run the workspace grid holds the layout and cells of that run (immediate ray
/// casts walk it).
class GridBroadPhase final : public ExecuteBroadPhase {
public:
  explicit GridBroadPhase(FullPairFilter filter) : filter(std::move(filter)) {}

  std::string_view name() const override { return "Grid"; }
  AccelerationStructureKind acceleration_structure_kind() const override { return AccelerationStructureKind::Grid; }
  /// While the profiler switch is on, pushes "grid_pairs" (the grid pairs kept by
  /// the filter) unless no collider has a usable box.
  void solve(BroadPhaseContext& ctx) const override;
  std::string debug() const override;

  FullPairFilter filter;

private:
  void pair_through_grid(BroadPhaseContext& ctx) const;
  void pair_with_planes(BroadPhaseContext& ctx) const;
};

}  // namespace tarvensim_broadphase::broad_phase
