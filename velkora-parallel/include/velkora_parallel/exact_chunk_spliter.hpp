#pragma once

#include "velkora_parallel/traits.hpp"

#include <cstddef>
#include <utility>
#include <variant>

namespace velkora_parallel::spliter {

/// Splits item-wise work by a thread budget: the tree gets at most `thread_budget`
/// leaves, each an about equal, contiguous run of items.
///
/// With n items and budget t: whole when t < 2 or n < 2; otherwise
///   mid = ⌊(n · ⌊t/2⌋) / t⌋   (unsigned word arithmetic, in that order)
/// and the halves are (items [0, mid), budget ⌊t/2⌋) and (items [mid, n), budget
/// t − ⌊t/2⌋): for odd t the left half gets the smaller share, its items rounded
/// down. E.g. n = 10, t = 8 gives leaves of 1, 1, 1, 2, 1, 1, 1, 2 items; n = 2, t = 3
/// an empty leaf, then 1 and 1.
template <traits::SplitAt T>
struct ExactChunkSpliter {
  T value;
  std::size_t thread_budget;

  traits::SplitResult<ExactChunkSpliter> split() && {
    const std::size_t n = value.len();
    const std::size_t t = thread_budget;
    if (t < 2 || n < 2) return traits::SplitResult<ExactChunkSpliter>(std::in_place_index<0>, std::move(*this));
    const std::size_t left_budget = t / 2;
    const std::size_t mid = n * left_budget / t;
    auto [left, right] = std::move(value).split_at(mid);
    return traits::SplitResult<ExactChunkSpliter>(
        std::in_place_index<1>, ExactChunkSpliter{std::move(left), left_budget},
        ExactChunkSpliter{std::move(right), t - left_budget});
  }
};

}  // namespace velkora_parallel::spliter
