#include "binding_kit/closest_name.hpp"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

namespace tarvensim_python::binding_kit {

namespace {

struct Block {
  std::size_t a = 0;
  std::size_t b = 0;
  std::size_t size = 0;
};

/// The longest block a[i, i+k) == b[j, j+k) within a[alo, ahi) and b[blo, bhi), the
/// earliest in a, then in b, among equals (as difflib's `find_longest_match` without
/// junk). `previous` and `current` are scratch rows of |b| + 1 run lengths.
Block longest_match(std::string_view a, std::string_view b, std::size_t alo, std::size_t ahi, std::size_t blo,
                    std::size_t bhi, std::vector<std::size_t>& previous, std::vector<std::size_t>& current) {
  Block best{alo, blo, 0};
  // previous[j + 1]: the length of the common run ending at a[i - 1] and b[j].
  std::fill(previous.begin(), previous.end(), 0);
  for (std::size_t i = alo; i < ahi; ++i) {
    current[blo] = 0;
    for (std::size_t j = blo; j < bhi; ++j) {
      const std::size_t k = a[i] == b[j] ? previous[j] + 1 : 0;
      current[j + 1] = k;
      if (k > best.size) best = {i + 1 - k, j + 1 - k, k};
    }
    std::swap(previous, current);
  }
  return best;
}

}  // namespace

double similarity(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return 1.0;
  std::vector<std::size_t> previous(b.size() + 1);
  std::vector<std::size_t> current(b.size() + 1);
  std::size_t matched = 0;
  // The ranges still to search, as an explicit work list rather than recursion.
  std::vector<std::tuple<std::size_t, std::size_t, std::size_t, std::size_t>> pending{{0, a.size(), 0, b.size()}};
  while (!pending.empty()) {
    const auto [alo, ahi, blo, bhi] = pending.back();
    pending.pop_back();
    const Block block = longest_match(a, b, alo, ahi, blo, bhi, previous, current);
    if (block.size == 0) continue;
    matched += block.size;
    if (alo < block.a && blo < block.b) pending.emplace_back(alo, block.a, blo, block.b);
    if (block.a + block.size < ahi && block.b + block.size < bhi) {
      pending.emplace_back(block.a + block.size, ahi, block.b + block.size, bhi);
    }
  }
  return 2.0 * static_cast<double>(matched) / static_cast<double>(a.size() + b.size());
}

std::optional<std::string> closest_name(std::string_view name, std::span<const std::string> candidates) {
  constexpr double kCutoff = 0.6;
  const std::string* best = nullptr;
  double best_ratio = kCutoff;
  for (const std::string& candidate : candidates) {
    const double ratio = similarity(name, candidate);
    if (ratio > best_ratio || (best == nullptr && ratio >= kCutoff)) {
      best = &candidate;
      best_ratio = ratio;
    }
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

}  // namespace tarvensim_python::binding_kit
