#pragma once

#include <cstdint>
#include <functional>
#include <ranges>

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvensim_core::pipeline::constraints {
class ConstraintData;
}

// `union` is a keyword; the namespace of the union stage is written `union_`
// (its types keep the full names "tarvensim_core::pipeline::union::...").
namespace tarvensim_core::pipeline::union_ {

/// What the coupling plug-ins work with while `UnionStage` builds the step's
/// islands and effective-mass groups: the model, the world, the thread's
/// pipeline data and the `ConstraintData` whose two forests are being built
/// (out of the pipeline data for the duration of the stage). Valid only for the
/// call it is handed to.
struct UnionContext {
  const model::Model& model;
  data::InstanceState& world;
  data::PipelineData& pipeline_data;
  constraints::ConstraintData& constraint_data;

  /// Puts the articulations of the two links in one island. Nothing happens
  /// when either link is the world link 0.
  void unite_two_link_constraint(std::uint64_t link_a, std::uint64_t link_b);

  /// Puts the articulations of all the degrees of freedom in the island of the
  /// first one; `dof_of` reads the degree of freedom of an element (tendon
  /// entries, for instance). Nothing happens for an empty list.
  template <std::ranges::input_range Dofs, class DofOf = std::identity>
  void unite_dof_constraint(Dofs&& dofs, DofOf dof_of = {}) {
    auto it = std::ranges::begin(dofs);
    const auto end = std::ranges::end(dofs);
    if (it == end) return;
    const std::uint32_t anchor = articulation_of_dof(std::invoke(dof_of, *it));
    for (++it; it != end; ++it) unite_islands(anchor, articulation_of_dof(std::invoke(dof_of, *it)));
  }

  /// The articulation of a degree of freedom (through its link). Faults when the
  /// degree of freedom or its link lies outside the scene's maps, and with
  /// "articulation index exceeds u32::MAX" beyond 32 bits.
  std::uint32_t articulation_of_dof(std::uint64_t dof) const;
  /// The articulation of a link, faulting like `articulation_of_dof`.
  std::uint32_t articulation_of_link(std::uint64_t link) const;

  /// Unites two articulations in the island forest.
  void unite_islands(std::uint32_t a, std::uint32_t b);
  /// Unites two articulations in both forests: one island and one effective-mass
  /// group (what implicit-damping plug-ins do for a damper spanning both).
  void unite_mass_group(std::uint32_t a, std::uint32_t b);
};

}  // namespace tarvensim_core::pipeline::union_
