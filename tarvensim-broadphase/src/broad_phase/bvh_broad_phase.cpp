/*
 * Publishes two BVH traversal counters to the profiler. Both counts are widened to double and
 * pushed under fixed names into the metrics cache, so one call adds two entries.
 */
#include "tarvensim_broadphase/broad_phase/bvh_broad_phase.hpp"
#include "velkora_profiler/custom_metrics.hpp"

namespace tarvensim_broadphase::broad_phase {

void report_bvh_counters(std::uint32_t node_vs_node, std::uint32_t aabb_vs_node) {
  auto& cache = velkora_profiler::custom_metrics::enable::get_metrics_cache();
  cache.force_push(velkora_profiler::CustomMetric("bvh_node_vs_node", static_cast<double>(node_vs_node)));
  cache.force_push(velkora_profiler::CustomMetric("bvh_aabb_vs_node", static_cast<double>(aabb_vs_node)));
}

}  // namespace tarvensim_broadphase::broad_phase
