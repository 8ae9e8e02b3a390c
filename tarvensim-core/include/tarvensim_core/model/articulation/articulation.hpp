#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tarvensim_core/model/joint/joint_set.hpp"
#include "tarvensim_core/model/link/link.hpp"

namespace tarvensim_core::model::articulation {

/// One independent sub-tree hanging from the world link. Its links, joints and
/// degrees of freedom are contiguous ranges; its block of the joint-space mass
/// matrix is dof_count² floats at `mass_matrix_offset` of the packed buffer.
struct Articulation {
  /// Per degree of freedom (local index), the local index of its parent degree of
  /// freedom: the last degree of freedom of the parent link's joint for a joint's
  /// first one (absent when the parent is the world), the previous one inside a
  /// three-degree-of-freedom joint.
  std::vector<std::optional<std::uint64_t>> dof_parents;
  /// Per link of the articulation, its degrees of freedom as a half-open local range.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> link_dof_ranges;
  std::uint64_t link_start = 0;
  std::uint64_t link_count = 0;
  std::uint64_t joint_start = 0;
  std::uint64_t joint_count = 0;
  std::uint64_t dof_start = 0;
  std::uint64_t dof_count = 0;
  std::uint64_t mass_matrix_offset = 0;
  /// Some degree of freedom has a positive acceleration damping.
  bool has_acc_damping = false;

  Articulation() = default;

  /// The articulation of links [link_start, link_start + link_count). The range
  /// must lie within `links` and hold at least one link, and every link's joint
  /// within `joints` (faults otherwise).
  Articulation(std::span<const link::Link> links, const joint::JointSet& joints, std::uint64_t link_start,
               std::uint64_t link_count, std::uint64_t mass_matrix_offset, bool has_acc_damping);
};

}  // namespace tarvensim_core::model::articulation
