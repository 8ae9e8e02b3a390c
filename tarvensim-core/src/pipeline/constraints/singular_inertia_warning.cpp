/*
 * Warns about a singular joint-space inertia found by the solve, naming the DOF in the world's
 * numbering. The islands are searched in order, and the first singular DOF that maps back to an
 * articulation ends the search. A model with a uid is warned about once.
 */
#include "tarvensim_core/pipeline/constraints/singular_inertia_warning.hpp"

#include <mutex>
#include <optional>
#include <unordered_set>

#include "tarven_log/log.hpp"
#include "tarvensim_core/model/model_uid.hpp"

namespace tarvensim_core::pipeline::constraints {

namespace {

/// The world DOF of DOF `local` of island `island`, through the articulation that holds it.
std::optional<std::uint64_t> world_dof(const model::scene::LowPhyScene& scene,
                                       const island::ConstraintIslandHierarchy& hierarchy, std::uint64_t island,
                                       std::uint64_t local) {
  for (const island::IslandArticulation& e : hierarchy.articulations) {
    // Skipping articulations that start after local also keeps the unsigned subtraction below from
    // wrapping.
    if (e.island != island || local < e.island_dof_offset) continue;
    const auto& a = scene.articulations.articulations[e.articulation];
    // With island offset 6, 4 DOFs and dof_start 20, local DOF 8 is world DOF 22.
    if (local - e.island_dof_offset < a.dof_count) return a.dof_start + (local - e.island_dof_offset);
  }
  return std::nullopt;
}

/// Whether the model with this uid has not warned yet; marks it as warned.
bool first_warning_of(std::uint64_t uid) {
  // Shared by all threads of the process, hence the lock; a uid stays marked until the process
  // ends.
  static std::mutex mutex;
  static std::unordered_set<std::uint64_t> warned;
  const std::lock_guard lock(mutex);
  return warned.insert(uid).second;
}

}  // namespace

void log_singular_inertia(const model::Model& model, const model::scene::LowPhyScene& scene,
                          const island::ConstraintIslandHierarchy& hierarchy,
                          const algorithm::impulse_method::IslandedDynamicSystem& system) {
  for (std::uint64_t island = 0; island < system.results.size(); ++island) {
    const std::optional<std::uint64_t>& local = system.results[island].singular_inertia_dof;
    if (!local) continue;
    const std::optional<std::uint64_t> dof = world_dof(scene, hierarchy, island, *local);
    if (!dof) continue;
    const model::ModelUid* uid = model.store().try_get<model::ModelUid>();
    // A model without a uid cannot be remembered, so it warns on each call that finds a singular
    // DOF.
    if (uid == nullptr || first_warning_of(uid->value)) {
      TARVEN_LOG_WARN("tarvensim_core::pipeline::constraints",
                      "joint-space inertia is singular at DOF {}: check the model for dependent joint axes or "
                      "massless links",
                      *dof);
    }
    // Returns even when the warning was held back, so later islands are not looked at.
    return;
  }
}

}  // namespace tarvensim_core::pipeline::constraints
