// Decomposition time of the convex decomposition library on small concave meshes, with the
// library's default search settings and with the small ones its tests use.

#include <benchmark/benchmark.h>

#include <functional>

#include "coacd_testing/shapes.hpp"

namespace {

void decompose(benchmark::State& state, const std::function<coacd_testing::TestMesh()>& make, bool small_search) {
  const coacd_testing::TestMesh mesh = make();
  coacd_testing::Settings settings;
  if (!small_search) {
    settings.sample_resolution = 2000;
    settings.mcts_nodes = 20;
    settings.mcts_iteration = 5;
    settings.mcts_max_depth = 1;
  }
  std::size_t parts = 0;
  for (auto _ : state) {
    const auto hulls = coacd_testing::run(mesh, settings);
    parts = hulls.size();
    benchmark::DoNotOptimize(parts);
  }
  state.counters["parts"] = static_cast<double>(parts);
}

BENCHMARK_CAPTURE(decompose, l_shape_small, coacd_testing::l_shape, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decompose, u_shape_small, coacd_testing::u_shape, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decompose, ring_small, coacd_testing::ring, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decompose, torus_small, coacd_testing::coarse_torus, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decompose, l_shape_default, coacd_testing::l_shape, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decompose, u_shape_default, coacd_testing::u_shape, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decompose, ring_default, coacd_testing::ring, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decompose, torus_default, coacd_testing::coarse_torus, false)->Unit(benchmark::kMillisecond);

}  // namespace
