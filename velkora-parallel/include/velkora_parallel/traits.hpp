#pragma once

// What the job layer asks of the work it spreads over the pool.

#include <concepts>
#include <cstddef>
#include <utility>
#include <variant>

namespace velkora_parallel::traits {

/// An ordered run of items that knows its count (`len()`) and divides at any
/// 0 <= mid <= len() into the first `mid` items and the rest, two values of its own
/// type that do not overlap. `split_at` consumes the value.
template <class T>
concept SplitAt = std::move_constructible<T> && requires(T value, const T& view, std::size_t mid) {
  { view.len() } -> std::convertible_to<std::size_t>;
  { std::move(value).split_at(mid) } -> std::same_as<std::pair<T, T>>;
};

/// The answer of `SplitInto::split`: the value back whole (not to be split
/// further) or its (left, right) halves.
template <class T>
using SplitResult = std::variant<T, std::pair<T, T>>;

/// A value that decides by itself whether to split; `split` consumes it.
template <class T>
concept SplitInto = std::move_constructible<T> && requires(T value) {
  { std::move(value).split() } -> std::same_as<SplitResult<T>>;
};

}  // namespace velkora_parallel::traits
