/*
 * Joins and tests axis-aligned boxes, where an empty optional adds nothing to a union.
 */
#include "tarvensim_broadphase/interface/aabb.hpp"

namespace tarvensim_broadphase::interface {

OptionalAabb union_aabb(const OptionalAabb& a, const OptionalAabb& b) {
  if (!a) return b;
  if (!b) return a;
  return Aabb3{a->min.cwiseMin(b->min), a->max.cwiseMax(b->max)};
}

void include_aabb(OptionalAabb& into, const Aabb3& box) { into = union_aabb(into, box); }

bool overlaps(const Aabb3& a, const Aabb3& b) {
  return (a.min.array() < b.max.array()).all() && (a.max.array() > b.min.array()).all();
}

bool is_finite(const Aabb3& box) { return box.min.allFinite() && box.max.allFinite(); }

}  // namespace tarvensim_broadphase::interface
