#pragma once

// Test support: readable gtest output for keys and errors, and a brute-force check of
// the face balance over every pair of leaves.

#include <cstdlib>
#include <ostream>
#include <vector>

#include "morton_octree/builder.hpp"

namespace morton_octree::key {
inline void PrintTo(const MortonKey& key, std::ostream* os) { *os << key.debug(); }
}  // namespace morton_octree::key

namespace morton_octree::error {
inline void PrintTo(const MortonOctreeError& error, std::ostream* os) { *os << error.debug(); }
}  // namespace morton_octree::error

namespace morton_octree::testing {

/// The largest depth difference between two face-adjacent leaves.
template <class T>
int max_face_level_difference(const std::vector<octree::MortonLeaf<T>>& leaves, std::uint8_t max_depth) {
  std::vector<builder::GridAabb> boxes;
  for (const auto& leaf : leaves) boxes.push_back(*builder::grid_aabb(leaf.key, max_depth));
  int worst = 0;
  for (std::size_t a = 0; a < leaves.size(); ++a) {
    for (std::size_t b = 0; b < leaves.size(); ++b) {
      for (std::size_t axis = 0; axis < 3; ++axis) {
        if (builder::is_face_neighbor(boxes[a], boxes[b], axis, true)) {
          worst = std::max(worst, std::abs(int(leaves[a].key.depth) - int(leaves[b].key.depth)));
        }
      }
    }
  }
  return worst;
}

}  // namespace morton_octree::testing
