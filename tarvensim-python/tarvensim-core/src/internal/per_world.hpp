#pragma once

// Runs one per-world body over the positions of a view, alone or zipped with
// per-world inputs and outputs, on the shared worker pool. The caller holds the
// cell's reader count or writer flag; the bodies never touch Python objects.

#include <cstddef>
#include <tuple>
#include <utility>

#include "velkora_parallel/parallel_for.hpp"
#include "velkora_parallel/parallel_zip.hpp"

namespace tarvensim_python::internal {

/// `body(item_0[p], item_1[p], …)` for every position p. The parts must have the
/// same length ("ParallelZip: inconsistent length" before any body runs). The pool
/// splits the positions into about one contiguous run per worker; each run is
/// walked in order, and the first run (in position order) that faults decides the
/// fault raised here after every run has finished. A single position runs on the
/// calling thread (`parallel_for` keeps unsplittable work there).
template <class Body, class View>
void for_each_position(const Body& body, View view) {
  const auto walk = [&body](View piece) {
    for (std::size_t p = 0; p < piece.len(); ++p) body(piece[p]);
  };
  velkora_parallel::parallel_for(std::move(view), walk);
}

template <class Body, class First, class... Rest>
  requires(sizeof...(Rest) >= 1)
void for_each_position(const Body& body, First first, Rest... rest) {
  using Zip = velkora_parallel::ParallelZip<First, Rest...>;
  const auto walk = [&body](Zip piece) {
    for (std::size_t p = 0; p < piece.len(); ++p) std::apply(body, piece[p]);
  };
  Zip zip(std::move(first), std::move(rest)...);
  velkora_parallel::parallel_for(std::move(zip), walk);
}

}  // namespace tarvensim_python::internal
