#pragma once

#include <cstdint>
#include <vector>

namespace tarvensim_core::pipeline::constraints::island {

/// A disjoint-set forest over articulation indices, with union by rank and full
/// path compression, so that uniting is near-constant per call. Rebuilt from
/// singletons every step; the arrays only grow.
class UnionFind {
public:
  /// Makes elements 0 … n−1 singletons (parent = itself, rank 1), growing the
  /// arrays when they are shorter than n. Elements beyond n keep whatever they held.
  void reset(std::uint64_t n);

  /// Root of `element`, compressing the path to it. An element beyond the arrays faults.
  /// Inline for a root (every element of a world without couplings), the walk out of line.
  std::uint32_t find(std::uint32_t element) {
    if (element < parents.size() && parents[element] == element) return element;
    return find_below(element);
  }

  /// Joins the sets of a and b: the root of smaller rank goes under the other;
  /// on equal ranks b's root goes under a's, whose rank grows by one.
  void unite(std::uint32_t a, std::uint32_t b);

  /// Parent of each element; a root is its own parent.
  std::vector<std::uint32_t> parents;
  /// Bound on the height of each root's tree.
  std::vector<std::uint8_t> ranks;

private:
  /// `find` past its root test.
  std::uint32_t find_below(std::uint32_t element);
};

}  // namespace tarvensim_core::pipeline::constraints::island
