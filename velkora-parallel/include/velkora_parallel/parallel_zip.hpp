#pragma once

// Two or three splittable values of the same item count walked in step: item i of
// the zip is the tuple of the parts' items i, and a split splits every part at the
// same index.

#include "tarven_utils/fault.hpp"
#include "velkora_parallel/traits.hpp"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>

namespace velkora_parallel {

/// A splittable value whose items can be read by index.
template <class P>
concept IndexesItems = requires(const P& part, std::size_t i) { part[i]; };

template <traits::SplitAt... Parts>
  requires(sizeof...(Parts) == 2 || sizeof...(Parts) == 3)
class ParallelZip {
public:
  /// Faults with "ParallelZip: inconsistent length" when the parts' counts differ
  /// (callers check array shapes before they zip).
  explicit ParallelZip(Parts... parts) : parts_(std::move(parts)...) {
    const std::size_t first = std::get<0>(parts_).len();
    const bool consistent = std::apply([first](const Parts&... p) { return ((p.len() == first) && ...); }, parts_);
    if (!consistent) tarven_utils::fault("ParallelZip: inconsistent length");
  }

  /// The smallest count of the parts (all counts are equal by construction).
  std::size_t len() const {
    return std::apply([](const Parts&... p) { return std::min({static_cast<std::size_t>(p.len())...}); }, parts_);
  }

  template <std::size_t I>
  const auto& get() const {
    return std::get<I>(parts_);
  }

  /// The tuple of the parts' items at index i, for parts that index their items.
  auto operator[](std::size_t i) const
    requires(IndexesItems<Parts> && ...)
  {
    return std::apply([i](const Parts&... p) { return std::tuple<decltype(p[i])...>(p[i]...); }, parts_);
  }

  std::pair<ParallelZip, ParallelZip> split_at(std::size_t mid) && {
    auto halves = std::apply([mid](Parts&... p) { return std::tuple{std::move(p).split_at(mid)...}; }, parts_);
    return std::apply(
        [](auto&... h) {
          return std::pair<ParallelZip, ParallelZip>(ParallelZip(std::move(h.first)...),
                                                     ParallelZip(std::move(h.second)...));
        },
        halves);
  }

private:
  std::tuple<Parts...> parts_;
};

}  // namespace velkora_parallel
