/*
 * Intersects a ray with the plane through an anchor, giving no point when the ray is nearly
 * parallel to the plane or the plane lies behind its origin.
 */
#include "tarvenapp/physdrag/drag_plane.hpp"

#include <cmath>

namespace tarvenapp::physdrag {

std::optional<Eigen::Vector3f> drag_plane_target(const app_framework::picking::Ray3d& ray,
                                                 const Eigen::Vector3f& anchor, const Eigen::Vector3f& normal) {
  const float denominator = -normal.dot(ray.direction);
  if (std::abs(denominator) < 1e-6f) return std::nullopt;
  // With normal (0, 0, 1), the anchor at zero and a ray from (0, 0, 5) along (0, 0, -1), the
  // denominator is 1 and t is 5.
  const float t = normal.dot(ray.origin - anchor) / denominator;
  if (t < 0.0f) return std::nullopt;
  return ray.origin + t * ray.direction;
}

}  // namespace tarvenapp::physdrag
