#pragma once

#include <cstdint>
#include <utility>

namespace tarvensim_core::utils {

/// Two distinct indices stored as (smaller, larger): an unordered pair.
struct OrderedPair {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  /// Faults with "OrderedPair cannot have the same indices" when both are equal.
  static OrderedPair from(std::pair<std::uint64_t, std::uint64_t> pair);

  friend constexpr bool operator==(const OrderedPair&, const OrderedPair&) = default;
  friend constexpr auto operator<=>(const OrderedPair&, const OrderedPair&) = default;
};

}  // namespace tarvensim_core::utils
