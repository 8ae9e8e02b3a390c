/*
 * Computes the signed distance from a point to the mesh by two walks over the BVH. The first finds
 * the nearest triangle and gives the size; the second counts how often a fixed ray crosses the
 * surface and gives the sign. Both start at node 0 and use an explicit stack instead of recursion.
 */
#include "tarvensim_sdf_cooking/bvh/signed_distance.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bvh/inline_stack.hpp"

namespace tarvensim_sdf_cooking::bvh {

namespace {

constexpr float kSurfaceDistance = 1e-7f;
constexpr float kMinRayDistance = 1.1920929e-7f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// Squared distance from `p` to the box: per axis the gap outside it, 0 inside.
float squared_distance_to_box(const Eigen::Vector3f& p, const phys_geom::aabb3::Aabb3& box) {
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float gap = std::max({box.min[i] - p[i], 0.0f, p[i] - box.max[i]});
    sum += gap * gap;
  }
  return sum;
}

/// Slab test of the ray p + t·D (t ≥ 0) against the box, for a direction whose
/// reciprocal `inv` is positive on every axis (so min is always the entering side).
bool ray_hits_box(const Eigen::Vector3f& p, const Eigen::Vector3f& inv, const phys_geom::aabb3::Aabb3& box) {
  // Starting at 0 drops boxes that lie wholly behind the point.
  float t_near = 0.0f;
  float t_far = kInfinity;
  for (int i = 0; i < 3; ++i) {
    t_near = std::max(t_near, (box.min[i] - p[i]) * inv[i]);
    t_far = std::min(t_far, (box.max[i] - p[i]) * inv[i]);
  }
  return t_far >= t_near;
}

bool outside_box(const Eigen::Vector3f& p, const phys_geom::aabb3::Aabb3& box) {
  for (int i = 0; i < 3; ++i) {
    if (p[i] < box.min[i] || p[i] > box.max[i]) return true;
  }
  return false;
}

// A node still to visit, with the squared distance to its box, below which nothing inside can lie.
struct PendingNode {
  std::size_t node;
  float lower_bound;
};

}  // namespace

float nearest_squared_distance(const Eigen::Vector3f& point, const SdfBuildBvh& bvh) {
  const auto& nodes = bvh.nodes();
  float best = kInfinity;
  InlineStack<PendingNode> stack;
  stack.push({0, 0.0f});
  while (!stack.empty()) {
    const PendingNode entry = stack.pop();
    // `best` may have shrunk since this node was pushed, so the bound is tested again.
    if (best < entry.lower_bound) continue;
    const BvhNode& node = nodes[entry.node];
    if (const auto* leaf = std::get_if<BvhLeaf>(&node.kind)) {
      for (const std::size_t t : leaf->triangles) {
        const Eigen::Vector3f q = closest_point_on_triangle(point, bvh.triangles()[t], bvh.calc_data()[t]);
        best = std::min(best, (point - q).squaredNorm());
      }
      continue;
    }
    const auto& inner = std::get<BvhInner>(node.kind);
    const float dl = squared_distance_to_box(point, nodes[inner.left].bound);
    const float dr = squared_distance_to_box(point, nodes[inner.right].bound);
    const bool left_near = dr >= dl;
    const PendingNode near{left_near ? inner.left : inner.right, left_near ? dl : dr};
    const PendingNode far{left_near ? inner.right : inner.left, left_near ? dr : dl};
    // The near child is pushed last and so popped first, which lowers `best` early and lets more
    // far nodes be skipped. The far bound is never the smaller one, so if near fails, far needs no
    // test.
    if (best >= near.lower_bound) {
      if (best >= far.lower_bound) stack.push(far);
      stack.push(near);
    }
  }
  return best;
}

std::size_t parity_ray_crossings(const Eigen::Vector3f& point, const SdfBuildBvh& bvh) {
  const auto& nodes = bvh.nodes();
  std::size_t crossings = 0;
  InlineStack<std::size_t> stack;
  stack.push(0);
  while (!stack.empty()) {
    const BvhNode& node = nodes[stack.pop()];
    if (!ray_hits_box(point, bvh.one_over_direction(), node.bound)) continue;
    if (const auto* inner = std::get_if<BvhInner>(&node.kind)) {
      stack.push(inner->left);
      stack.push(inner->right);
      continue;
    }
    for (const std::size_t t : std::get<BvhLeaf>(node.kind).triangles) {
      const ParityRayData& ray = bvh.parity_data()[t];
      if (!ray.valid) continue;
      const Eigen::Vector3f s = point - bvh.triangles()[t].a;
      const float u = ray.inv_det * s.dot(ray.p);
      // u and v are the hit's weights along the two triangle edges from a. With u = 0.7 and v =
      // 0.5 the sum is 1.2, so the ray passes outside the triangle.
      if (u < 0.0f || u > 1.0f) continue;
      const float v = ray.inv_det * s.dot(ray.q);
      if (v < 0.0f || u + v > 1.0f) continue;
      const float along = ray.inv_det * s.dot(ray.r);
      if (along > kMinRayDistance) ++crossings;
    }
  }
  return crossings;
}

// Points within kSurfaceDistance return 0 before any sign is sought. Outside the root box the sign
// is positive without a ray; otherwise an odd number of crossings means inside and a negative
// result, which presumes a closed surface.
float signed_distance_to_mesh(const Eigen::Vector3f& point, const SdfBuildBvh& bvh) {
  const float distance = std::sqrt(nearest_squared_distance(point, bvh));
  if (distance <= kSurfaceDistance) return 0.0f;
  if (outside_box(point, bvh.nodes()[0].bound)) return distance;
  return parity_ray_crossings(point, bvh) % 2 == 1 ? -distance : distance;
}

}  // namespace tarvensim_sdf_cooking::bvh
