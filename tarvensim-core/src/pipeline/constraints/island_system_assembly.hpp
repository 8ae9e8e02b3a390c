#pragma once

#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/constraint_data.hpp"
#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_data.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_forces.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/mass_group_to_damping_forces.hpp"
#include "tarvensim_core/pipeline/inertia_force/inertia_matrix_bias_force.hpp"

namespace tarvensim_core::pipeline::constraints {

/// Everything the island system is assembled from, besides the row buffers.
struct IslandSystemInputs {
  const model::scene::LowPhyScene& scene;
  const data::kinematics::DofKinematics& dof;
  const inertia_force::InertiaMatrixBiasForce& inertia;
  const island::ConstraintIslandHierarchy& hierarchy;
  const explicit_force::ExplicitForceData& explicit_forces;
  const implicit_damping_force::ImplicitDampingForces& damping;
  const implicit_damping_force::MassGroupToDampingForces& mass_groups;
};

/// Refills `data.system` from the inputs and the row buffers of `data`, in
/// island order, and writes the row maps and the DOF-to-island map of `data`. A world of
/// one island whose hierarchy layout, dampers and rows' shape are those of its last whole
/// assembly keeps that structure and takes this step's values in place: what the whole gives.
/// Faults on any array that is shorter than the layout needs, on a damper entry
/// outside its effective-mass group, on a row entry outside its island, and on a
/// DOF count that does not add up.
void assemble_island_system(const IslandSystemInputs& inputs, ConstraintData& data);

}  // namespace tarvensim_core::pipeline::constraints
