/*
 * Turns the solver's report for the first simulation instance into a list of the islands whose
 * solve time exceeds a threshold, kept in report order. No model, no instances and no report each
 * give an empty list, the same result as a run without slow islands.
 */
#include <chrono>

#include "tarven_log/log.hpp"
#include "tarvenapp/perfvis/island_perf.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/pipeline/constraints/report/solve_constraints_report.hpp"

namespace tarvenapp::perfvis {

namespace {

/// (seconds + nanoseconds / 10⁹) · 1000.
double cost_ms(std::chrono::nanoseconds elapsed) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
  const auto nanoseconds = elapsed - seconds;
  // For 2,001,500,000 ns the split is 2 s and 1,500,000 ns, so the result is (2 + 0.0015) * 1000 =
  // 2001.5 ms.
  return (static_cast<double>(seconds.count()) + static_cast<double>(nanoseconds.count()) / 1e9) * 1000.0;
}

}  // namespace

std::vector<IslandPerf> analysis_bad_perf_islands(const tarvensim::TarvenSim& sim, double threshold_ms) {
  if (!sim.model || sim.instances.instances.empty()) return {};
  const auto& state = sim.instances.instances.front().state;
  const auto* solve = state.try_get<tarvensim_core::pipeline::constraints::SolveConstraintsReport>();
  if (solve == nullptr) {
    TARVEN_LOG_WARN("tarvenapp::perfvis", "No SolveConstraintsReport found for performance analysis");
    return {};
  }
  const auto& transforms = state.get<tarvensim_core::data::kinematics::GlobalTransforms>();
  std::vector<IslandPerf> expensive;
  const auto& islands = solve->report.islands;
  for (std::size_t i = 0; i < islands.size(); ++i) {
    const auto& island = islands[i];
    const double cost = cost_ms(island.elapsed);
    // A cost equal to the threshold is dropped, and a NaN threshold lists nothing because the
    // comparison is then false.
    if (!(cost > threshold_ms)) continue;
    const auto box = island.compute_aabb(*sim.model, transforms);
    // The index i is the island's place in the solver's report, so it still identifies the island
    // after cheaper ones were skipped.
    expensive.push_back({box.min, box.max, cost, island.num_articulation, island.num_dofs, i,
                         island.num_unilateral + island.num_equality});
  }
  return expensive;
}

}  // namespace tarvenapp::perfvis
