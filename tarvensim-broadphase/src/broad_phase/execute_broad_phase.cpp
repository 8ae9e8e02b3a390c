/*
 * Wraps an algorithm's own solve in the work shared by the algorithms: state left from the
 * previous run is dropped, world bounds are brought up to the current poses, and solve then fills
 * an emptied pair list. With profiling on, the pair count and the elapsed time go to the metrics
 * cache.
 */
#include <chrono>
#include <optional>

#include "tarvensim_broadphase/broad_phase/execute_broad_phase.hpp"
#include "velkora_profiler/custom_metrics.hpp"
#include "velkora_profiler/runtime_state.hpp"

namespace tarvensim_broadphase::broad_phase {

namespace {

void push_metric(const char* name, double value) {
  velkora_profiler::custom_metrics::enable::get_metrics_cache().force_push(velkora_profiler::CustomMetric(name, value));
}

}  // namespace

void ExecuteBroadPhase::execute(BroadPhaseContext& ctx) const {
  ctx.profiling = velkora_profiler::runtime_state::PROFILER().enabled;
  // One local copy governs both checks below, so `*start` is read only when it was set.
  const bool profiling = ctx.profiling;
  std::optional<std::chrono::steady_clock::time_point> start;
  if (profiling) start = std::chrono::steady_clock::now();

  ctx.grid.reset();
  // The BVH's own solve refits the tree when its bounds moved; the others leave none.
  ctx.acceleration_kind = acceleration_structure_kind();
  if (ctx.acceleration_kind != AccelerationStructureKind::Bvh) ctx.bvh_tree.clear();
  ctx.world_bounds.update(ctx.querier.colliders, ctx.querier.poses);
  ctx.pairs.clear();
  solve(ctx);

  if (profiling) {
    push_metric("broad_phase_pairs", static_cast<double>(ctx.pairs.size()));
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - *start).count();
    // Dividing as double keeps the fraction: 1500 microseconds are reported as 1.5 milliseconds.
    push_metric("broad_phase", static_cast<double>(micros) / 1000.0);
  }
}

}  // namespace tarvensim_broadphase::broad_phase
