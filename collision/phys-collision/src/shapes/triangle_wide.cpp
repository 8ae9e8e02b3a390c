#include "phys_collision/shapes/triangle_wide.hpp"

namespace phys_collision::shapes {

// m = max(da, max(db, dc)) with d_v = v·direction; the support point is the first of
// a, b, c whose dot product equals m.
SupportResultWide TriangleLanes::support_point_local(const wide::Vec3x4& direction,
                                                     const container::ShapeContainer*) const {
  const wide::F32x4 da = wide::dot(a, direction);
  const wide::F32x4 db = wide::dot(b, direction);
  const wide::F32x4 dc = wide::dot(c, direction);
  const wide::F32x4 m = wide::max(da, wide::max(db, dc));
  SupportResultWide result;
  result.points = wide::select(m == da, a, wide::select(m == db, b, c));
  return result;
}

}  // namespace phys_collision::shapes
