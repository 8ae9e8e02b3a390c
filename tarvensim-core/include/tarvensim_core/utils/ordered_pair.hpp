#pragma once

#include <cstdint>
#include <utility>

namespace tarvensim_core::utils {

/// Two distinct indices stored as (smaller, larger): an unordered pair.
struct OrderedPair {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  /// Faults with "OrderedPair cannot have the same indices" when both are equal.
  /// Inline: the broad phase and the contact rows make one per pair and row.
  static OrderedPair from(std::pair<std::uint64_t, std::uint64_t> pair) {
    const auto [a, b] = pair;
    if (a == b) same_indices();
    return a < b ? OrderedPair{a, b} : OrderedPair{b, a};
  }

  friend constexpr bool operator==(const OrderedPair&, const OrderedPair&) = default;
  friend constexpr auto operator<=>(const OrderedPair&, const OrderedPair&) = default;

private:
  [[noreturn]] static void same_indices();
};

}  // namespace tarvensim_core::utils
