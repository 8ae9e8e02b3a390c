#include <algorithm>
#include <cmath>
#include <limits>

#include "phys_collision/height_field/shape.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarven_utils/index_check.hpp"
#include "vec3_ops.hpp"

namespace phys_collision::height_field::shape {
namespace {

using Eigen::Vector3f;
using detail::cross3;
using detail::dot3;
using tarven_utils::fmax;
using tarven_utils::fmin;

constexpr float EPS = 1e-6f;
constexpr float INF = std::numeric_limits<float>::infinity();
/// 1 + 2^-20 (bits 0x3f800008): barycentric slack so rays through shared edges hit.
constexpr float BARY_LIMIT = 1.00000095367431640625f;

/// The ray's parameter interval [tmin, tmax] inside the box, starting from
/// [0, max_distance]; absent when empty.
std::optional<std::pair<float, float>> clip_to_box(const raycast::Ray& ray, const phys_geom::aabb3::Aabb3& box,
                                                   float max_distance) {
  float tmin = 0.0f;
  float tmax = max_distance;
  for (int i = 0; i < 3; ++i) {
    const float o = ray.origin[i];
    const float d = ray.direction[i];
    if (std::fabs(d) <= EPS) {
      if (!(o >= box.min[i] && o <= box.max[i])) return std::nullopt;
      continue;
    }
    const float inv = 1.0f / d;
    const float t1 = (box.min[i] - o) * inv;
    const float t2 = (box.max[i] - o) * inv;
    tmin = fmax(tmin, fmin(t1, t2));
    tmax = fmin(tmax, fmax(t1, t2));
    if (tmin > tmax) return std::nullopt;
  }
  return std::pair{tmin, tmax};
}

/// The cell along one axis that holds `coordinate`: ⌊(coordinate + half)/cell⌋ within
/// [0, last], moved by one where the division's rounding put it beyond the sample
/// positions cell·i − half that bound the cell (a ray along a grid line would
/// otherwise start in, and test only, the neighbouring cell).
std::size_t cell_holding(float coordinate, float cell, float half, std::size_t last) {
  std::size_t index =
      std::min(last, tarven_utils::saturating_cast<std::size_t>(std::floor(fmax(coordinate + half, 0.0f) / cell)));
  if (index > 0 && coordinate < cell * static_cast<float>(index) - half) {
    --index;
  } else if (index < last && coordinate >= cell * static_cast<float>(index + 1) - half) {
    ++index;
  }
  return index;
}

/// Walk state along one grid axis: the next boundary crossing and the parameter
/// distance between crossings.
struct AxisWalk {
  int step = 0;
  float next = INF;
  float interval = INF;
};

/// d > 0: next boundary at cell·(index + 1) − h; d < 0: at cell·index − h.
AxisWalk axis_walk(float origin, float direction, std::size_t index, float cell, float half) {
  if (std::fabs(direction) <= EPS) return {};
  if (direction > 0.0f) {
    return {1, (cell * static_cast<float>(index + 1) - half - origin) / direction, cell / direction};
  }
  return {-1, (cell * static_cast<float>(index) - half - origin) / direction, -cell / direction};
}

/// Möller–Trumbore: the ray parameter t of the hit with triangle (a, b, c), when the
/// barycentric coordinates (u, v) lie in the triangle up to a small slack and
/// −ε ≤ t ≤ limit.
std::optional<float> intersect_triangle(const raycast::Ray& ray, const shapes::triangle::Triangle& tri, float limit) {
  const Vector3f e1 = tri.b - tri.a;
  const Vector3f e2 = tri.c - tri.a;
  const Vector3f p = cross3(ray.direction, e2);
  const float det = dot3(e1, p);
  if (std::fabs(det) <= EPS) return std::nullopt;
  const float k = 1.0f / det;
  const Vector3f s = ray.origin - tri.a;
  const float u = dot3(s, p) * k;
  if (u < -EPS || u > BARY_LIMIT) return std::nullopt;
  const Vector3f q = cross3(s, e1);
  const float v = dot3(ray.direction, q) * k;
  if (v < -EPS || u + v > BARY_LIMIT) return std::nullopt;
  const float t = dot3(e2, q) * k;
  if (t < -EPS || t > limit) return std::nullopt;
  return t;
}

}  // namespace

std::optional<raycast::RayHit> HeightField::raycast(const raycast::Ray& ray, bool discard_inside,
                                                    float max_distance) const {
  const auto clipped = clip_to_box(ray, compute_aabb(), max_distance);
  if (!clipped) return std::nullopt;
  const auto [tmin, tmax] = *clipped;
  const Vector3f& o = ray.origin;
  const Vector3f& d = ray.direction;
  const float hx = offset_.x();
  const float hz = offset_.z();

  const Vector3f entry = o + d * tmin;
  std::size_t column = cell_holding(entry.x(), cell_size_x_, hx, column_count_ - 2);
  std::size_t row = cell_holding(entry.z(), cell_size_z_, hz, row_count_ - 2);
  AxisWalk walk_x = axis_walk(o.x(), d.x(), column, cell_size_x_, hx);
  AxisWalk walk_z = axis_walk(o.z(), d.z(), row, cell_size_z_, hz);

  std::optional<raycast::RayHit> best;
  float tc = tmin;
  while (true) {
    const float t_exit = fmin(walk_x.next, walk_z.next);

    // Cull the cell when the ray's height over [tc, t_exit] misses its height range.
    const auto [cell_min, cell_max] = cell_bound(column, row);
    bool test = false;
    if (std::fabs(d.y()) > EPS) {
      const float inv = 1.0f / d.y();
      const float t1 = (cell_min - o.y()) * inv;
      const float t2 = (cell_max - o.y()) * inv;
      test = fmax(fmin(t1, t2), tc) <= fmin(fmin(fmax(t1, t2), t_exit), tmax) + EPS;
    } else {
      test = o.y() + EPS >= cell_min && o.y() - EPS <= cell_max;
    }

    if (test) {
      const auto triangles = get_triangles(column, row);
      for (const auto& tri : *triangles) {
        const float limit = (best ? best->distance : tmax) + EPS;
        const auto t = intersect_triangle(ray, tri, limit);
        if (!t) continue;
        const bool at_origin = *t <= EPS;
        if (at_origin && discard_inside) continue;
        const float distance = at_origin ? 0.0f : *t;
        Vector3f normal = detail::normalized3(cross3(tri.b - tri.a, tri.c - tri.a));
        if (dot3(normal, d) > 0.0f) normal = -normal;
        if (!best || distance < best->distance) best = raycast::RayHit{distance, normal};
      }
    }

    if (best && best->distance + EPS <= t_exit) return best;
    if (!std::isfinite(t_exit)) return best;

    bool stepped_out = false;
    const auto step = [&](std::size_t& index, AxisWalk& walk) {
      if (walk.step < 0 && index == 0) {
        stepped_out = true;
        return;
      }
      index = walk.step < 0 ? index - 1 : index + static_cast<std::size_t>(walk.step);
      walk.next += walk.interval;
    };
    if (std::fabs(walk_x.next - walk_z.next) <= EPS) {
      step(column, walk_x);
      step(row, walk_z);
    } else if (walk_x.next < walk_z.next) {
      step(column, walk_x);
    } else {
      step(row, walk_z);
    }
    if (stepped_out) return best;
    if (t_exit > tmax || column >= column_count_ - 1 || row >= row_count_ - 1) return best;
    tc = t_exit;
  }
}

}  // namespace phys_collision::height_field::shape
