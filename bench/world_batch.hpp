#pragma once

// The two timings every stepping benchmark takes: one world stepped again and again,
// and a batch of worlds of one model, each stepped once per iteration, split over the
// shared worker pool.

#include <cstdint>
#include <span>
#include <vector>

#include <benchmark/benchmark.h>

#include "tarvensim_core/data/instance_state.hpp"
#include "velkora_parallel/parallel_for.hpp"
#include "velkora_parallel/slice.hpp"

namespace world_batch {

using tarvensim_core::data::InstanceState;

/// Times `step(world)` on the one world `make()` returns.
template <class Make, class Step>
void time_one_world(benchmark::State& state, Make&& make, Step&& step) {
  InstanceState world = make();
  for (auto _ : state) step(world);
  state.SetItemsProcessed(state.iterations());
}

/// Times one `step(world)` of each of `count` worlds made by `make()`.
template <class Make, class Step>
void time_batch(benchmark::State& state, std::int64_t count, Make&& make, Step&& step) {
  std::vector<InstanceState> worlds;
  for (std::int64_t i = 0; i < count; ++i) worlds.push_back(make());
  for (auto _ : state) {
    velkora_parallel::parallel_for(velkora_parallel::SliceMut<InstanceState>(std::span(worlds)),
                                   [&](velkora_parallel::SliceMut<InstanceState> piece) {
                                     for (InstanceState& world : piece) step(world);
                                   });
  }
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace world_batch
