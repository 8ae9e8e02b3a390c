/*
 * Places four points at the cylinder's radius on the local x and z axes and pulls the one nearest
 * the extreme point onto it, fading that pull out as the normal nears the y axis.
 */
#include "phys_collision/collision_tasks/manifold_candidate_helper/interior_points.hpp"

#include "phys_collision/collision_tasks/common.hpp"

namespace phys_collision::collision_tasks::manifold_candidate_helper {

using namespace wide;

CapPointsWide generate_interior_points(const shapes::CylinderWide& cylinder, const Vec3x4& normal,
                                       const Vec3x4& extreme) {
  const F32x4 r = cylinder.radius;
  const F32x4 zero;
  // w = clamp((|n.y| − 0.9999)·20000, 0, 1): 0 up to |n.y| = 0.9999, 1 from 0.99995.
  const F32x4 w = common::clamp((abs(normal.y) - 0.9999f) * 20000.0f, zero, F32x4::splat(1.0f));

  CapPointsWide points{{r, -r, zero, zero}, {zero, zero, r, -r}};
  const M32x4 along_x = abs(extreme.x) > abs(extreme.z);
  // The four masks exclude each other and cover every lane; a tie between |x| and |z| goes to z.
  const std::array<M32x4, 4> owner{along_x & (extreme.x > zero), along_x & ~(extreme.x > zero),
                                   ~along_x & (extreme.z > zero), ~along_x & ~(extreme.z > zero)};
  const F32x4 keep = 1.0f - w;
  for (std::size_t k = 0; k < 4; ++k) {
    // At |n.y| = 0.99992, w is about 0.4, giving 0.6 of the extreme and 0.4 of the axis point.
    points.x[k] = select(owner[k], keep * extreme.x + w * points.x[k], points.x[k]);
    points.z[k] = select(owner[k], keep * extreme.z + w * points.z[k], points.z[k]);
  }
  return points;
}

}  // namespace phys_collision::collision_tasks::manifold_candidate_helper
