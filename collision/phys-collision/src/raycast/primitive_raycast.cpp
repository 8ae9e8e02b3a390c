#include "phys_collision/raycast/primitive_raycast.hpp"

#include <cmath>

#include "tarven_utils/float_ops.hpp"
#include "vec3_ops.hpp"

namespace phys_collision::raycast {
namespace {

using Eigen::Vector3f;
using detail::dot3;
using detail::normalized3;
using tarven_utils::fmax;
using tarven_utils::fmin;

constexpr float EPS_PLANE = 1.1920929e-07f;  // 2^-23
constexpr float EPS_INV = 1.0e-15f;
constexpr float EPS_AXIAL = 1.0e-08f;

/// The answer for a ray whose origin lies inside the shape.
std::optional<RayHit> inside_hit(const Ray& ray, bool ignore_inside) {
  if (ignore_inside) return std::nullopt;
  return RayHit{0.0f, -ray.direction};
}

/// How far the origin may be advanced along the ray without passing any point of a
/// shape of bounding radius `bound` around the origin: t0 = max(0, −(o·d) − bound).
/// Solving from o + t0·d keeps the quadratics well conditioned for far origins.
float advance(const Ray& ray, float bound) { return fmax(0.0f, -dot3(ray.origin, ray.direction) - bound); }

/// Sphere of radius r centred at `centre`, the ray already advanced by t0 to `o`.
/// Roots below −t0 lie behind the caller's origin: the origin is inside.
std::optional<RayHit> sphere_from(const Vector3f& o, const Vector3f& centre, float r, float t0, const Ray& ray,
                                  float max_distance, bool ignore_inside) {
  const Vector3f oc = o - centre;
  const Vector3f& d = ray.direction;
  const float b = dot3(oc, d);
  const float c = dot3(oc, oc) - r * r;
  if (b > 0.0f && c > 0.0f) return std::nullopt;  // outside and moving away
  const float disc = b * b - c;
  if (disc < 0.0f) return std::nullopt;
  const float t = -b - std::sqrt(disc);
  if (t < -t0) return inside_hit(ray, ignore_inside);
  const float distance = t0 + t;
  if (distance > max_distance) return std::nullopt;
  return RayHit{distance, normalized3(oc + d * t)};
}

/// Entry into the infinite cylinder x² + z² = r² of a ray from `o` (already
/// advanced): a = dx² + dz², b = ox·dx + oz·dz, c = ox² + oz² − r².
struct SideQuadratic {
  float a, b, c;
};

SideQuadratic side_quadratic(const Vector3f& o, const Vector3f& d, float r) {
  return {d.x() * d.x() + d.z() * d.z(), o.x() * d.x() + o.z() * d.z(), o.x() * o.x() + o.z() * o.z() - r * r};
}

/// The radial hit on the side wall at ray parameter ts (measured from `o`).
std::optional<RayHit> side_hit(const Vector3f& o, const Vector3f& d, float ts, float t0, float max_distance) {
  const float distance = t0 + ts;
  if (distance > max_distance) return std::nullopt;
  const Vector3f p = o + d * ts;
  return RayHit{distance, normalized3(Vector3f(p.x(), 0.0f, p.z()))};
}

/// The cylinder cap disc y = cy of radius r.
std::optional<RayHit> cap_plane(const Vector3f& o, const Vector3f& d, float cy, float h, float r, float t0,
                                float max_distance) {
  if (std::fabs(o.y()) > h && d.y() * o.y() >= 0.0f) return std::nullopt;  // outside the slab, moving away
  const float tc = (cy - o.y()) / d.y();
  const Vector3f p = o + d * tc;
  if (p.x() * p.x() + p.z() * p.z() > r * r) return std::nullopt;
  const float distance = t0 + tc;
  if (distance > max_distance) return std::nullopt;
  return RayHit{distance, Vector3f(0.0f, d.y() < 0.0f ? 1.0f : -1.0f, 0.0f)};
}

}  // namespace

std::optional<RayHit> raycast(const shapes::shape::InfinitePlane&, const Ray& ray, float max_distance,
                              bool ignore_inside) {
  const float h = ray.origin.y();
  const float dy = ray.direction.y();
  if (!ignore_inside && std::fabs(h) <= EPS_PLANE) return RayHit{0.0f, Vector3f(0.0f, 1.0f, 0.0f)};
  if (std::fabs(dy) < EPS_PLANE) return std::nullopt;
  const float t = -h / dy;
  if (!(t > 0.0f && t <= max_distance)) return std::nullopt;
  if (h > 0.0f) return RayHit{t, Vector3f(0.0f, 1.0f, 0.0f)};
  if (ignore_inside) return std::nullopt;
  return RayHit{t, Vector3f(0.0f, -1.0f, 0.0f)};
}

// Slab method: per axis the parameter interval [near_k, far_k] inside the slab
// −e_k ≤ x_k ≤ e_k, with a clamped reciprocal 1/max(|d_k|, 1e-15) instead of a branch
// on d_k = 0; the box is the intersection of the three intervals.
std::optional<RayHit> raycast(const shapes::shape::Cuboid& cuboid, const Ray& ray, float max_distance,
                              bool ignore_inside) {
  const Vector3f& e = cuboid.half_extents;
  const Vector3f& o = ray.origin;
  const Vector3f& d = ray.direction;
  float near_k[3];
  float far_k[3];
  for (int k = 0; k < 3; ++k) {
    const float sign = d[k] < 0.0f ? -1.0f : 1.0f;
    const float inv = sign / fmax(std::fabs(d[k]), EPS_INV);
    const float t1 = inv * (-e[k] - o[k]);
    const float t2 = inv * (e[k] - o[k]);
    near_k[k] = fmin(t1, t2);
    far_k[k] = fmax(t1, t2);
  }
  const float near = fmax(fmax(near_k[0], near_k[1]), near_k[2]);
  const float far = fmin(fmin(far_k[0], far_k[1]), far_k[2]);
  if (fmax(near, 0.0f) > fmin(far, max_distance)) return std::nullopt;
  if (near <= 0.0f) return inside_hit(ray, ignore_inside);
  Vector3f normal = Vector3f::Zero();
  for (int k = 0; k < 3; ++k) {
    if (near_k[k] == near) {
      normal[k] = d[k] > 0.0f ? -1.0f : 1.0f;
      break;
    }
  }
  return RayHit{near, normal};
}

std::optional<RayHit> raycast(const shapes::shape::Sphere& sphere, const Ray& ray, float max_distance,
                              bool ignore_inside) {
  const float t0 = advance(ray, sphere.radius);
  const Vector3f o = ray.origin + ray.direction * t0;
  return sphere_from(o, Vector3f::Zero(), sphere.radius, t0, ray, max_distance, ignore_inside);
}

// Side wall first (the infinite cylinder of radius r); where its entry lies beyond a
// segment end, the ray can only enter through that end's cap sphere.
std::optional<RayHit> raycast(const shapes::shape::Capsule& capsule, const Ray& ray, float max_distance,
                              bool ignore_inside) {
  const float h = capsule.half_height;
  const float r = capsule.radius;
  const float t0 = advance(ray, h + r);
  const Vector3f& d = ray.direction;
  const Vector3f o = ray.origin + d * t0;
  const auto cap = [&](float cy) {
    return sphere_from(o, Vector3f(0.0f, cy, 0.0f), r, t0, ray, max_distance, ignore_inside);
  };
  const auto [a, b, c] = side_quadratic(o, d, r);
  if (b > 0.0f && c > 0.0f) return std::nullopt;
  if (a > EPS_AXIAL) {
    const float disc = b * b - a * c;
    if (disc < 0.0f) return std::nullopt;
    const float ts = (-b - std::sqrt(disc)) / a;
    const float y = o.y() + d.y() * fmax(ts, -t0);
    if (y > h) return cap(h);
    if (y < -h) return cap(-h);
    if (ts < -t0) return inside_hit(ray, ignore_inside);
    return side_hit(o, d, ts, t0, max_distance);
  }
  if (c < 0.0f && -h < o.y() && o.y() < h) return inside_hit(ray, ignore_inside);
  return cap(o.y() > 0.0f ? h : -h);
}

// Side wall as for the capsule; beyond a segment end the ray can only enter through
// that end's flat cap.
std::optional<RayHit> raycast(const shapes::shape::Cylinder& cylinder, const Ray& ray, float max_distance,
                              bool ignore_inside) {
  const float h = cylinder.half_height;
  const float r = cylinder.radius;
  const float t0 = advance(ray, h + r);
  const Vector3f& d = ray.direction;
  const Vector3f o = ray.origin + d * t0;
  const auto [a, b, c] = side_quadratic(o, d, r);
  if (b > 0.0f && c > 0.0f) return std::nullopt;
  if (a > EPS_AXIAL) {
    const float disc = b * b - a * c;
    if (disc < 0.0f) return std::nullopt;
    const float ts = (-b - std::sqrt(disc)) / a;
    const float y = o.y() + d.y() * fmax(ts, -t0);
    if (y > h) return cap_plane(o, d, h, h, r, t0, max_distance);
    if (y < -h) return cap_plane(o, d, -h, h, r, t0, max_distance);
    if (ts < -t0) return inside_hit(ray, ignore_inside);
    return side_hit(o, d, ts, t0, max_distance);
  }
  if (c < 0.0f && -h < o.y() && o.y() < h) return inside_hit(ray, ignore_inside);
  return cap_plane(o, d, d.y() > 0.0f ? -h : h, h, r, t0, max_distance);
}

// Scaling space by 1/(a, b, c) turns the ellipsoid into the unit sphere; the ray
// parameter is unchanged by the scaling:
//   A t² + B t + C = 0,  A = D·D,  B = 2 O·D,  C = O·O − 1.
// The outward normal at p is the gradient of Σ (p_i/s_i)², i.e. (px/a², py/b², pz/c²).
std::optional<RayHit> raycast(const shapes::shape::Ellipsoid& ellipsoid, const Ray& ray, float max_distance,
                              bool ignore_inside) {
  const Vector3f& s = ellipsoid.semi_axes;
  const Vector3f big_o = ray.origin.cwiseQuotient(s);
  const Vector3f big_d = ray.direction.cwiseQuotient(s);
  const float qa = dot3(big_d, big_d);
  const float qb = 2.0f * dot3(big_o, big_d);
  const float qc = dot3(big_o, big_o) - 1.0f;
  const float disc = qb * qb - 4.0f * qa * qc;
  if (disc < 0.0f) return std::nullopt;
  const float t1 = (-qb - std::sqrt(disc)) * 0.5f / qa;
  if (t1 >= 0.0f) {
    if (t1 > max_distance) return std::nullopt;
    const Vector3f p = ray.origin + ray.direction * t1;
    return RayHit{t1, normalized3(p.cwiseQuotient(s.cwiseProduct(s)))};
  }
  if (ignore_inside) return std::nullopt;
  const float t2 = (std::sqrt(disc) - qb) * 0.5f / qa;
  if (t2 >= 0.0f) return RayHit{0.0f, -ray.direction};
  return std::nullopt;
}

}  // namespace phys_collision::raycast
