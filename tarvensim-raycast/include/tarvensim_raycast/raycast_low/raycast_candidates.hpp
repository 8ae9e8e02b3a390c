#pragma once

#include <cstdint>
#include <vector>

namespace tarvensim_raycast::raycast_low {

/// A collider whose bound the ray crosses.
struct RaycastCandidate {
  std::uint64_t collider = 0;
  /// Ray parameter where the ray enters the collider's world box (negative when
  /// the origin is inside the box); for an infinite plane, where it meets the plane.
  float entry = 0.0f;
  friend bool operator==(const RaycastCandidate&, const RaycastCandidate&) = default;
};

/// The coarse pass's output, pooled per thread. Unordered; a collider may appear
/// more than once (a grid walk meets it in several cells).
struct RaycastCandidates {
  std::vector<RaycastCandidate> items;

  void push(std::uint64_t collider, float entry) { items.push_back({collider, entry}); }
  /// Empty, capacity kept.
  void reset() { items.clear(); }
};

}  // namespace tarvensim_raycast::raycast_low
