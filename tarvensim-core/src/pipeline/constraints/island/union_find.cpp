#include "tarvensim_core/pipeline/constraints/island/union_find.hpp"

#include <vector>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::pipeline::constraints::island {

namespace {

/// Both arrays at least n long; out of line and cold: a step's reset finds its
/// arrays long enough, so the growth stays off its path.
[[gnu::noinline, gnu::cold]] void grow_to(std::vector<std::uint32_t>& parents, std::vector<std::uint8_t>& ranks,
                                          std::uint64_t n) {
  if (parents.size() < n) parents.resize(n);
  if (ranks.size() < n) ranks.resize(n);
}

}  // namespace

void UnionFind::reset(std::uint64_t n) {
  if (parents.size() < n || ranks.size() < n) grow_to(parents, ranks, n);
  // Through pointers: a rank's store (a byte) may alias anything, so the vectors'
  // starts were read again for every element.
  std::uint32_t* const parent = parents.data();
  std::uint8_t* const rank = ranks.data();
  for (std::uint64_t i = 0; i < n; ++i) {
    parent[i] = static_cast<std::uint32_t>(i);
    rank[i] = 1;
  }
}

std::uint32_t UnionFind::find_below(std::uint32_t element) {
  if (element >= parents.size()) {
    tarven_utils::fault(fmt::format("union-find element {} out of range ({})", element, parents.size()));
  }
  const std::uint32_t parent = parents[element];
  if (parent == element) return element;
  const std::uint32_t root = find(parent);
  parents[element] = root;
  return root;
}

void UnionFind::unite(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t root_a = find(a);
  const std::uint32_t root_b = find(b);
  if (root_a == root_b) return;
  std::uint32_t root = root_a;
  std::uint32_t attached = root_b;
  if (ranks[root_a] < ranks[root_b]) {
    root = root_b;
    attached = root_a;
  }
  parents[attached] = root;
  if (ranks[root] == ranks[attached]) ranks[root] += 1;
}

}  // namespace tarvensim_core::pipeline::constraints::island
