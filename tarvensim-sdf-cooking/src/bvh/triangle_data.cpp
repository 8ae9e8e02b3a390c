/*
 * Prepares per-triangle terms for distance and ray queries, and finds the point of a triangle
 * closest to a query point. TriangleCalcData::from comes first: its edges feed
 * ParityRayData::make, and its reciprocals spare the closest-point search a division per edge. No
 * state is kept between calls.
 */
#include "tarvensim_sdf_cooking/bvh/triangle_data.hpp"

#include <algorithm>
#include <cmath>

namespace tarvensim_sdf_cooking::bvh {

namespace {
// 2^-23: below this |det| the ray runs (nearly) in the triangle's plane.
constexpr float kDetEpsilon = 1.1920929e-7f;
// Smallest magnitude a direction component is given before its reciprocal is taken.
constexpr float kMinDirection = 1e-15f;
}  // namespace

// A zero component yields 0 rather than infinity, because its sign factor is 0.
Eigen::Vector3f one_over_direction(const Eigen::Vector3f& direction) {
  Eigen::Vector3f inv;
  for (int i = 0; i < 3; ++i) {
    const float d = direction[i];
    const float sign = d > 0.0f ? 1.0f : (d < 0.0f ? -1.0f : 0.0f);
    inv[i] = sign / std::max(std::abs(d), kMinDirection);
  }
  return inv;
}

// No two vertices may coincide, since a zero-length edge makes its reciprocal infinite.
TriangleCalcData TriangleCalcData::from(const Triangle& t) {
  const Eigen::Vector3f ab = t.b - t.a;
  const Eigen::Vector3f ac = t.c - t.a;
  const Eigen::Vector3f bc = t.c - t.b;
  return {ab, ac, bc, 1.0f / ab.squaredNorm(), 1.0f / ac.squaredNorm(), 1.0f / bc.squaredNorm()};
}

ParityRayData ParityRayData::make(const Eigen::Vector3f& ab, const Eigen::Vector3f& ac,
                                  const Eigen::Vector3f& direction) {
  const Eigen::Vector3f p = direction.cross(ac);
  const Eigen::Vector3f q = ab.cross(direction);
  const Eigen::Vector3f r = ab.cross(ac);
  const float det = ab.dot(p);
  // det shrinks with the triangle's size as well as with the ray's angle to the plane, so a very
  // small triangle can also be marked invalid.
  const bool valid = std::isfinite(det) && std::abs(det) > kDetEpsilon;
  return {p, q, r, valid ? 1.0f / det : 0.0f, valid};
}

Eigen::Vector3f closest_point_on_triangle(const Eigen::Vector3f& point, const Triangle& t,
                                          const TriangleCalcData& data) {
  const Eigen::Vector3f& ab = data.ab;
  const Eigen::Vector3f& ac = data.ac;
  const Eigen::Vector3f ap = point - t.a;
  const float dot1 = ab.dot(ap);
  const float dot2 = ac.dot(ap);
  if (dot1 <= 0.0f && dot2 <= 0.0f) return t.a;

  const Eigen::Vector3f bp = point - t.b;
  const float dot3 = ab.dot(bp);
  const float dot4 = ac.dot(bp);
  if (dot3 >= 0.0f && dot3 >= dot4) return t.b;

  // dot1 − dot3 = |ab|², so dot1/(dot1 − dot3) = dot1 · 1/|ab|².
  const float vc = dot1 * dot4 - dot3 * dot2;
  if (vc <= 0.0f && dot1 >= 0.0f && dot3 <= 0.0f) return t.a + ab * (dot1 * data.inv_ab_len2);

  const Eigen::Vector3f cp = point - t.c;
  const float dot5 = ab.dot(cp);
  const float dot6 = ac.dot(cp);
  if (dot6 >= 0.0f && dot6 >= dot5) return t.c;

  // dot2 − dot6 = |ac|².
  const float vb = dot5 * dot2 - dot1 * dot6;
  if (vb <= 0.0f && dot2 >= 0.0f && dot6 <= 0.0f) return t.a + ac * (dot2 * data.inv_ac_len2);

  // (dot4 − dot3) + (dot5 − dot6) = |bc|².
  const float va = dot3 * dot6 - dot5 * dot4;
  if (va <= 0.0f && dot4 - dot3 >= 0.0f && dot5 - dot6 >= 0.0f) {
    return t.b + data.bc * ((dot4 - dot3) * data.inv_bc_len2);
  }

  // Only the face region is left, where va, vb and vc are unscaled weights of a, b and c. For a =
  // (0,0,0), b = (1,0,0), c = (0,1,0) and point (0.25, 0.25, 1) they are 0.5, 0.25 and 0.25,
  // giving (0.25, 0.25, 0).
  const float k = 1.0f / (va + vb + vc);
  return t.a + ab * (vb * k) + ac * (vc * k);
}

}  // namespace tarvensim_sdf_cooking::bvh
