/*
 * Finds the colliders whose world boxes a ray meets within its reach and pushes them with their
 * entry distance, as the coarse half of a ray cast. An AabbRay keeps the ray, its reach and
 * clamped inverse direction components, and entry() is the box test that both walks rely on. The
 * tree walk prunes by subtree boxes and the grid walk steps through the cells under the ray's
 * shadow; both end in add_passing, which tests collider boxes one by one. Nothing here clears the
 * output, so candidates add to what it already holds.
 */
#include "tarvensim_raycast/rayaabb/aabb_ray.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "tarven_utils/float_ops.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"

namespace tarvensim_raycast::rayaabb {

namespace {

using tarven_utils::fmax;
using tarven_utils::fmin;
using tarvensim_broadphase::interface::Aabb3;
using tarvensim_broadphase::interface::ColliderWorldBoundCache;

constexpr float INF = std::numeric_limits<float>::infinity();

/// Adds every listed collider whose finite, usable world box passes.
template <class Colliders>
void add_passing(const Colliders& colliders, const ColliderWorldBoundCache& world_bounds, const AabbRay& ray,
                 raycast_low::RaycastCandidates& out) {
  for (const std::uint64_t c : colliders) {
    const auto box = world_bounds.get(c).usable_aabb();
    if (!box) continue;
    if (const auto near = ray.entry(*box)) out.push(c, *near);
  }
}

/// The 2-D slab interval [enter, exit] of a ray (o, unit d) in [lo, hi]; a zero
/// component leaves the whole line when o lies in the slab and nothing otherwise.
struct Interval {
  float enter, exit;
};

// Dividing by a negative d swaps the two crossings, so they are sorted: o = 5, d = −1 in [1, 3]
// gives 4 and 2, hence [2, 4]. The empty interval [INF, −INF] fails the caller's enter <= exit
// test even after it is intersected with the other axis.
Interval slab(float o, float d, float lo, float hi) {
  if (std::fabs(d) <= EPS_GRID) return (lo <= o && o <= hi) ? Interval{-INF, INF} : Interval{INF, -INF};
  const float t1 = (lo - o) / d;
  const float t2 = (hi - o) / d;
  return {fmin(t1, t2), fmax(t1, t2)};
}

/// Cell stepping along one grid axis (Amanatides–Woo): the step (−1, 0, +1), the
/// 2-D distance between boundaries, and the distance to the first boundary ahead.
struct AxisWalk {
  double step = 0.0;
  float delta = INF;
  float next = INF;
};

// From p = 1.25 in cell 1, with size 1 and origin 0, d = 0.5 looks to the boundary at 2 and gives
// next = 1.5, while d = −0.5 looks to 1 and gives 0.5; delta is 2 both ways. An axis the ray does
// not move along keeps next at INF and so loses the comparison in the walk.
AxisWalk axis_walk(float p, float d, double cell, float origin, float size) {
  AxisWalk walk;
  if (d > EPS_GRID) walk.step = 1.0;
  else if (d < -EPS_GRID) walk.step = -1.0;
  else return walk;
  walk.delta = size / std::fabs(d);
  const double boundary = origin + (walk.step > 0.0 ? cell + 1.0 : cell) * size;
  // A start that rounding put just past the boundary steps at once.
  walk.next = fmax(static_cast<float>((boundary - p) / d), 0.0f);
  return walk;
}

}  // namespace

AabbRay::AabbRay(const phys_collision::raycast::Ray& ray, float max_distance)
    : origin(ray.origin), direction(ray.direction), max_distance(max_distance) {
  for (int k = 0; k < 3; ++k) {
    const float sign = direction[k] < 0.0f ? -1.0f : 1.0f;
    // The clamp keeps the inverse finite for a zero component. A true infinity times a zero
    // offset, with the origin exactly on a box face, would be NaN and spoil the slab test.
    inv_direction[k] = sign / fmax(std::fabs(direction[k]), EPS_INV);
  }
}

std::optional<float> AabbRay::entry(const Aabb3& box) const {
  float near = -INF;
  float far = INF;
  for (int k = 0; k < 3; ++k) {
    const float t1 = inv_direction[k] * (box.min[k] - origin[k]);
    const float t2 = inv_direction[k] * (box.max[k] - origin[k]);
    near = fmax(near, fmin(t1, t2));
    far = fmin(far, fmax(t1, t2));
  }
  // The overlap is checked against [0, max_distance], but near is returned unclamped: with the
  // origin at 2 in a box from 1 to 3 it is −1. The bounds are inclusive, so a box entered exactly
  // at max_distance still passes.
  if (fmax(near, 0.0f) > fmin(far, max_distance)) return std::nullopt;
  return near;
}

void AabbRay::ray_aabbs_in_grid(const tarvensim_broadphase::spatial_acc::GridInfo& grid, std::uint64_t u,
                                std::uint64_t v, const ColliderWorldBoundCache& world_bounds,
                                raycast_low::RaycastCandidates& out) const {
  const auto cell = grid.cells.find({u, v});
  if (cell == grid.cells.end()) return;
  add_passing(cell->second.first, world_bounds, *this, out);
}

void raycast_node_self(const tarvensim_broadphase::spatial_acc::BvhTree& tree,
                       const tarvensim_broadphase::interface::LinkQuerier& nodes,
                       const ColliderWorldBoundCache& world_bounds, const AabbRay& ray, std::uint64_t node,
                       raycast_low::RaycastCandidates& out) {
  const auto& self = tree.node(node).self_aabb;
  if (!self || !ray.entry(*self)) return;
  add_passing(nodes.get_colliders(node), world_bounds, ray, out);
}

void ray_aabbs_bvh(const tarvensim_broadphase::spatial_acc::BvhTree& tree,
                   const tarvensim_broadphase::interface::LinkQuerier& nodes,
                   const ColliderWorldBoundCache& world_bounds, const AabbRay& ray,
                   raycast_low::RaycastCandidates& out) {
  if (tree.nodes.empty()) return;
  using tarven_utils::mem::object::ObjectPools;
  auto stack = ObjectPools::take<std::vector<std::uint64_t>>(tarven_utils::mem::MEM_POOL());
  stack->push_back(0);
  while (!stack->empty()) {
    const std::uint64_t node = stack->back();
    stack->pop_back();
    // A node without a subtree box, or one the ray misses, drops its whole branch, so the subtree
    // box must enclose the node's own colliders and those of its descendants.
    const auto& subtree = tree.node(node).subtree_aabb;
    if (!subtree || !ray.entry(*subtree)) continue;
    raycast_node_self(tree, nodes, world_bounds, ray, node, out);
    const auto children = nodes.get_children(node);
    stack->insert(stack->end(), children.begin(), children.end());
  }
}

void ray_aabbs_grid(const tarvensim_broadphase::spatial_acc::GridInfo& grid,
                    const ColliderWorldBoundCache& world_bounds, const AabbRay& ray,
                    raycast_low::RaycastCandidates& out) {
  if (grid.cells.empty()) return;
  const auto [axis_u, axis_v] = grid.grid_axes();
  const double nu = static_cast<double>(grid.count_u);
  const double nv = static_cast<double>(grid.count_v);
  const float cu = grid.cell_size_u;
  const float cv = grid.cell_size_v;
  if (!(cu > 0.0f && cv > 0.0f && std::isfinite(cu) && std::isfinite(cv))) return;
  const float ou = ray.origin[axis_u];
  const float ov = ray.origin[axis_v];
  const float du = ray.direction[axis_u];
  const float dv = ray.direction[axis_v];
  // The upper bound is inclusive for rays entering from the far side: with 4 cells of size 1 from
  // 0, a ray moving along −u enters at 4.0, which floors to index 4, and its first step in u takes
  // it to cell 3. The test must come before visit, since casting a negative double to unsigned is
  // undefined.
  const auto in_grid = [&](double iu, double iv) { return 0.0 <= iu && iu <= nu && 0.0 <= iv && iv <= nv; };
  const auto visit = [&](double iu, double iv) {
    ray.ray_aabbs_in_grid(grid, static_cast<std::uint64_t>(iu), static_cast<std::uint64_t>(iv), world_bounds, out);
  };

  const float length = std::sqrt(du * du + dv * dv);
  if (length < EPS_GRID) {
    // Along the flattened axis: the ray stays above one cell.
    const double iu = std::floor((ou - grid.origin_u) / cu);
    const double iv = std::floor((ov - grid.origin_v) / cv);
    if (in_grid(iu, iv)) visit(iu, iv);
    return;
  }

  // The ray's shadow in the grid plane, with unit 2-D direction and 2-D budget M.
  const float su = du / length;
  const float sv = dv / length;
  // Distances shrink by length in the shadow: a direction of (0.6, 0, 0.8) with reach 10 over the
  // x–y plane has a budget of 6.
  const float budget = ray.max_distance * length;
  const Interval iu_range = slab(ou, su, grid.origin_u, grid.max_u);
  const Interval iv_range = slab(ov, sv, grid.origin_v, grid.max_v);
  const float enter = fmax(iu_range.enter, iv_range.enter);
  const float exit = fmin(iu_range.exit, iv_range.exit);
  if (!(exit >= 0.0f && enter <= exit)) return;
  const float start = fmax(enter, 0.0f);
  if (start > budget) return;

  const float pu = ou + start * su;
  const float pv = ov + start * sv;
  double iu = std::floor((pu - grid.origin_u) / cu);
  double iv = std::floor((pv - grid.origin_v) / cv);
  AxisWalk walk_u = axis_walk(pu, su, iu, grid.origin_u, cu);
  AxisWalk walk_v = axis_walk(pv, sv, iv, grid.origin_v, cv);
  float travelled = 0.0f;
  // travelled counts from start, so it is held against what the budget has left. It is the
  // distance at which the current cell was entered, so a cell reached before the budget ends is
  // still visited.
  while (in_grid(iu, iv) && travelled <= budget - start) {
    visit(iu, iv);
    if (walk_u.next < walk_v.next) {
      iu += walk_u.step;
      travelled = walk_u.next;
      walk_u.next += walk_u.delta;
    } else {
      iv += walk_v.step;
      travelled = walk_v.next;
      walk_v.next += walk_v.delta;
    }
  }
}

}  // namespace tarvensim_raycast::rayaabb
