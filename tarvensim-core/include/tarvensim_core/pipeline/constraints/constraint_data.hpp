#pragma once

#include <cstdint>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/data/any_pipeline_data.hpp"
#include "tarvensim_core/pipeline/constraints/buffer/generic_constraint_buffer.hpp"
#include "tarvensim_core/pipeline/constraints/island/hierarchical_key.hpp"
#include "tarvensim_core/pipeline/constraints/island/union_find.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_forces.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/mass_group_to_damping_forces.hpp"

namespace tarvensim_core::pipeline::constraints {

/// The thread's constraint work area, reused every step: the coupling forests of
/// the union stage and its keys, the row buffers the plug-ins fill, the islanded
/// system the solver works on and the maps between buffer rows and island-order
/// rows and from DOFs to islands.
class ConstraintData final : public anyset::Storable<ConstraintData, data::AnyPipelineData> {
public:
  /// Articulations coupled by constraints.
  island::UnionFind island_forest;
  /// Articulations coupled by implicit damping (always also united in `island_forest`).
  island::UnionFind group_forest;
  /// The articulation count the forests were last reset for.
  std::uint64_t num_articulations = 0;
  /// The union stage's sorted (island root, group root, index) of every articulation.
  std::vector<island::HierarchicalKey> union_keys;
  buffer::UnilateralBuffer unilateral_buffer;
  buffer::EqualityBuffer equality_buffer;
  algorithm::impulse_method::IslandedDynamicSystem system;
  /// Island-order row → buffer row, per kind.
  std::vector<std::uint64_t> unilateral_new_to_old;
  std::vector<std::uint64_t> equality_new_to_old;
  /// Buffer row → island-order row, per kind.
  std::vector<std::uint64_t> unilateral_old_to_new;
  std::vector<std::uint64_t> equality_old_to_new;
  /// Per scene DOF, its island this step (all bits set: none).
  std::vector<std::uint64_t> dof_to_island;
  /// The hierarchy layout (`ConstraintIslandHierarchy::layout_id`) that `system`, the row
  /// maps and `dof_to_island` were last assembled from whole; 0 for none (before the first
  /// assembly, during one and after one that faulted).
  std::uint64_t assembled_layout_id = 0;
  /// The dampers and their effective-mass groups' lists that `system` was last assembled
  /// from whole: a later step whose dampers are the same, byte for byte, keeps the
  /// system's dampers as they are (joint damping gives the same every step).
  implicit_damping_force::ImplicitDampingForces assembled_dampers;
  implicit_damping_force::MassGroupToDampingForces assembled_damper_groups;
};

}  // namespace tarvensim_core::pipeline::constraints

TARVEN_TYPE_NAME(tarvensim_core::pipeline::constraints::ConstraintData,
                 "tarvensim_core::pipeline::constraints::ConstraintData");
