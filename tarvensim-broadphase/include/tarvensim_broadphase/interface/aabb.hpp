#pragma once

// Optional axis-aligned boxes as the broad phase compares them.

#include <optional>

#include "phys_geom/aabb3.hpp"

namespace tarvensim_broadphase::interface {

using Aabb3 = phys_geom::aabb3::Aabb3;
using OptionalAabb = std::optional<Aabb3>;

/// Component-wise minimum of the minima and maximum of the maxima; an absent
/// operand yields the other.
OptionalAabb union_aabb(const OptionalAabb& a, const OptionalAabb& b);

/// Grows `into` by `box` (starts it when absent).
void include_aabb(OptionalAabb& into, const Aabb3& box);

/// Strict overlap: on every axis a.min < b.max and a.max > b.min, so boxes that
/// only touch do not overlap.
bool overlaps(const Aabb3& a, const Aabb3& b);

/// Every coordinate of both corners is finite.
bool is_finite(const Aabb3& box);

}  // namespace tarvensim_broadphase::interface
