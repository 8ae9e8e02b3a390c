#pragma once

// Optional axis-aligned boxes as the broad phase compares them. Inline: the
// searches call them for every node and collider of every step.

#include <cmath>
#include <optional>

#include "phys_geom/aabb3.hpp"

namespace tarvensim_broadphase::interface {

using Aabb3 = phys_geom::aabb3::Aabb3;
using OptionalAabb = std::optional<Aabb3>;

/// Component-wise minimum of the minima and maximum of the maxima; an absent
/// operand yields the other.
inline OptionalAabb union_aabb(const OptionalAabb& a, const OptionalAabb& b) {
  if (!a) return b;
  if (!b) return a;
  return Aabb3{a->min.cwiseMin(b->min), a->max.cwiseMax(b->max)};
}

/// Grows `into` by `box` (starts it when absent): `union_aabb` written in place,
/// without building and copying a whole optional box.
inline void include_aabb(OptionalAabb& into, const Aabb3& box) {
  if (!into) {
    into = box;
    return;
  }
  into->min = into->min.cwiseMin(box.min);
  into->max = into->max.cwiseMax(box.max);
}

// The two tests are written per coordinate: GCC may leave Eigen's comparison and
// finiteness reductions out of line, and a call costs more than the test.

/// Strict overlap: on every axis a.min < b.max and a.max > b.min, so boxes that
/// only touch do not overlap.
inline bool overlaps(const Aabb3& a, const Aabb3& b) {
  return a.min.x() < b.max.x() && a.max.x() > b.min.x() && a.min.y() < b.max.y() && a.max.y() > b.min.y() &&
         a.min.z() < b.max.z() && a.max.z() > b.min.z();
}

/// Every coordinate of both corners is finite.
inline bool is_finite(const Aabb3& box) {
  return std::isfinite(box.min.x()) && std::isfinite(box.min.y()) && std::isfinite(box.min.z()) &&
         std::isfinite(box.max.x()) && std::isfinite(box.max.y()) && std::isfinite(box.max.z());
}

}  // namespace tarvensim_broadphase::interface
