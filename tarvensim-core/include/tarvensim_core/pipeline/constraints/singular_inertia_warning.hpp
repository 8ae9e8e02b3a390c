#pragma once

#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"

namespace tarvensim_core::pipeline::constraints {

/// After a solve: when some island's inertia was regularised at a singular pivot, logs
/// "joint-space inertia is singular at DOF {}: check the model for dependent joint axes or
/// massless links" for the first such DOF (in the world's DOF order), once per model.
void warn_singular_inertia(const model::Model& model, const model::scene::LowPhyScene& scene,
                           const island::ConstraintIslandHierarchy& hierarchy,
                           const algorithm::impulse_method::IslandedDynamicSystem& system);

}  // namespace tarvensim_core::pipeline::constraints
