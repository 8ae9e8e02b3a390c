#pragma once

#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"

namespace tarvensim_core::pipeline::constraints {

/// The warning below for a solve that met a singular pivot.
void log_singular_inertia(const model::Model& model, const model::scene::LowPhyScene& scene,
                          const island::ConstraintIslandHierarchy& hierarchy,
                          const algorithm::impulse_method::IslandedDynamicSystem& system);

/// After a solve: when some island's inertia was regularised at a singular pivot, logs
/// "joint-space inertia is singular at DOF {}: check the model for dependent joint axes or
/// massless links" for the first such DOF (in the world's DOF order), once per model.
/// The islands' results are scanned inline: a call per step cost more than the scan.
inline void warn_singular_inertia(const model::Model& model, const model::scene::LowPhyScene& scene,
                                  const island::ConstraintIslandHierarchy& hierarchy,
                                  const algorithm::impulse_method::IslandedDynamicSystem& system) {
  for (const auto& result : system.results) {
    if (result.singular_inertia_dof) {
      log_singular_inertia(model, scene, hierarchy, system);
      return;
    }
  }
}

}  // namespace tarvensim_core::pipeline::constraints
