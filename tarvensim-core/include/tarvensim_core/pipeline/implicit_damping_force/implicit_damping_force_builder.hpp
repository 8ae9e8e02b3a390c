#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <ranges>
#include <span>
#include <utility>

#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_forces.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/joint_damper_rows.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/mass_group_to_damping_forces.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

/// One coefficient of a damper's direction.
struct DampingEntry {
  std::uint64_t dof = 0;
  float coefficient = 0.0f;
};

/// A damper direction: any range of entries, in the order they go into the row
/// (a single entry, a dense run mapped to entries, a scaled list, ...).
template <class D>
concept DampingDirection =
    std::ranges::input_range<D> && std::convertible_to<std::ranges::range_reference_t<D>, DampingEntry>;

/// Appends the step's damper rows and files each under its effective-mass group.
struct ImplicitDampingForceBuilder {
  /// Coefficients at or below this magnitude are dropped from a row.
  static constexpr float kCoefficientThreshold = 1e-4f;

  const model::scene::LowPhyScene& scene;
  ImplicitDampingForces& forces;
  MassGroupToDampingForces& mass_groups;
  const constraints::island::ConstraintIslandHierarchy& hierarchy;

  /// Appends the row of the direction's entries of magnitude above 1e-4 (listed
  /// order, no merging) with damping value `value`, filed under the group of the
  /// first listed entry's degree of freedom (also when that entry is dropped).
  /// Returns whether a row was added and its index; a direction without entries,
  /// or whose every entry is dropped, adds nothing. Faults when the first degree
  /// of freedom, its link, articulation or group is outside its table.
  template <DampingDirection D>
  std::pair<bool, std::uint64_t> add(D&& direction, float value) {
    auto it = std::ranges::begin(direction);
    const auto end = std::ranges::end(direction);
    if (it == end) return {false, 0};
    const std::uint64_t group = group_of_dof(DampingEntry(*it).dof);
    const std::size_t first = forces.coefficients.size();
    for (; it != end; ++it) {
      const DampingEntry entry = *it;
      if (std::fabs(entry.coefficient) > kCoefficientThreshold) {
        forces.dof_indices.push_back(entry.dof);
        forces.coefficients.push_back(entry.coefficient);
      }
    }
    if (forces.coefficients.size() == first) return {false, 0};
    return {true, close_row(group, value)};
  }

  /// The single-entry form: an absent entry adds nothing.
  std::pair<bool, std::uint64_t> add(const std::optional<DampingEntry>& entry, float value) {
    if (!entry) return {false, 0};
    return add(std::views::single(*entry), value);
  }

  /// `count` rows of one entry each, row k being degree of freedom first_dof + k with
  /// coefficient 1 and damping value `value`: the same rows, faults included, as the
  /// single-entry `add` of each in turn, without building a direction per row.
  void add_unit_rows(std::uint64_t first_dof, std::uint64_t count, float value);

  /// `add_unit_rows` over the kept joint damper rows, in their order: joint damping in one
  /// call, the same rows, lists and faults as `add_unit_rows` joint by joint.
  void add_joint_unit_rows(const JointDamperRows& rows);

  /// Index in the hierarchy's `groups` of the group owning a degree of freedom.
  std::uint64_t group_of_dof(std::uint64_t dof) const;

private:
  /// Ends the row whose entries were just appended; returns its index.
  std::uint64_t close_row(std::uint64_t group, float value);
};

}  // namespace tarvensim_core::pipeline::implicit_damping_force
