#pragma once

// Random low-level scenes and the all-pairs reference of the BVH search's rules.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "broadphase_fixtures.hpp"
#include "tarvensim_broadphase/broad_phase/pair_filters.hpp"

namespace random_scenes {

using namespace bp_fixtures;
using tarvensim_broadphase::broad_phase::CollisionIgnoreSet;
using tarvensim_broadphase::broad_phase::IgnoreCollisionGroup;
using tarvensim_broadphase::interface::Aabb3;
using PairSet = std::set<std::pair<std::uint64_t, std::uint64_t>>;

/// The pairs as a set, failing on a duplicate or an unordered pair.
inline PairSet as_set(const std::vector<OrderedPair>& pairs) {
  PairSet out;
  for (const OrderedPair& p : pairs) {
    EXPECT_LT(p.low, p.high);
    EXPECT_TRUE(out.emplace(p.low, p.high).second) << "duplicate pair " << p.low << ", " << p.high;
  }
  return out;
}

struct RandomScene {
  std::unique_ptr<Harness> owned;
  Harness& harness;
  std::vector<std::optional<IgnoreCollisionGroup>> groups;
  CollisionIgnoreSet ignores;
};

inline Shape random_shape(std::mt19937& rng) {
  std::uniform_real_distribution<float> size(0.05f, 0.6f);
  switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
    case 0: return plane();
    case 1:
    case 2: return sphere(size(rng));
    case 3:
    case 4: return Shape{Shape::Capsule{size(rng), size(rng)}};
    case 5: return Shape{Shape::Ellipsoid{Eigen::Vector3f(size(rng), size(rng), size(rng))}};
    case 6: return Shape{Shape::Cylinder{size(rng), size(rng)}};
    default: return box(size(rng), size(rng), size(rng));
  }
}

inline Eigen::Quaternionf random_rotation(std::mt19937& rng) {
  std::normal_distribution<float> n(0.0f, 1.0f);
  return Eigen::Quaternionf(n(rng), n(rng), n(rng), n(rng)).normalized();
}

inline RandomScene random_scene(std::mt19937& rng) {
  std::uniform_real_distribution<float> pos(-1.5f, 1.5f);
  std::uniform_int_distribution<int> small(0, 3);
  LowPhyScene scene = world_only();
  scene.shape_axis = std::uniform_int_distribution<std::uint64_t>(0, 2)(rng);
  const int links = std::uniform_int_distribution<int>(1, 30)(rng);
  for (int i = 0; i < links; ++i) {
    const std::uint64_t count = scene.links.size();
    const bool under_world = std::bernoulli_distribution(0.6)(rng);
    add_link(scene, under_world ? 0 : std::uniform_int_distribution<std::uint64_t>(0, count - 1)(rng));
  }
  const int mocaps = small(rng);
  for (int m = 0; m < mocaps; ++m) add_mocap(scene);
  const std::uint64_t nodes = scene.links.size() + scene.mocaps.size();
  const int colliders = std::uniform_int_distribution<int>(0, 50)(rng);
  for (int c = 0; c < colliders; ++c) {
    const std::uint64_t node = std::uniform_int_distribution<std::uint64_t>(0, nodes - 1)(rng);
    const BodyRef owner = node < scene.links.size() ? BodyRef::link(node) : BodyRef::mocap(node - scene.links.size());
    const float margin = std::bernoulli_distribution(0.3)(rng) ? 0.05f : 0.0f;
    const auto index = add_collider(scene, owner, random_shape(rng), Eigen::Vector3f(pos(rng), pos(rng), pos(rng)) * 0.3f,
                                    random_rotation(rng), margin);
    auto& mask = scene.colliders[index].collision_mask;
    mask.collide_group = std::uniform_int_distribution<std::uint32_t>(1, 3)(rng);
    mask.collide_with = std::uniform_int_distribution<std::uint32_t>(0, 3)(rng);
  }
  auto owned = std::make_unique<Harness>(scene);
  Harness& harness = *owned;
  RandomScene out{std::move(owned), harness, {}, {}};
  for (std::uint64_t n = 1; n < nodes; ++n) {
    out.harness.transforms[n] = transform_of(random_rotation(rng), Eigen::Vector3f(pos(rng), pos(rng), pos(rng)));
    if (std::bernoulli_distribution(0.02)(rng)) {
      out.harness.transforms[n].translation.x() = std::numeric_limits<float>::quiet_NaN();
    }
  }
  for (int c = 0; c < colliders; ++c) {
    const int g = small(rng);
    out.groups.push_back(g == 0 ? std::nullopt : std::optional<IgnoreCollisionGroup>(g));
    for (int k = 0; k < c; ++k) {
      if (std::bernoulli_distribution(0.05)(rng)) out.ignores.insert(OrderedPair::from({std::uint64_t(k), std::uint64_t(c)}));
    }
  }
  return out;
}

inline bool strictly_overlap(const Aabb3& a, const Aabb3& b) {
  for (int i = 0; i < 3; ++i) {
    if (!(a.min[i] < b.max[i] && b.min[i] < a.max[i])) return false;
  }
  return true;
}

/// The lowest corner of the box along the plane normal lies at most the plane's
/// margin above the plane.
inline bool reaches_plane(const tarvensim_broadphase::interface::ColliderWorldBound& plane, float margin, std::uint64_t axis,
                   const Aabb3& box) {
  const Eigen::Vector3f n = plane.pose.rotation.toRotationMatrix().col(static_cast<Eigen::Index>(axis));
  float lowest = std::numeric_limits<float>::infinity();
  for (int corner = 0; corner < 8; ++corner) {
    const Eigen::Vector3f p((corner & 1) ? box.max.x() : box.min.x(), (corner & 2) ? box.max.y() : box.min.y(),
                            (corner & 4) ? box.max.z() : box.min.z());
    lowest = std::min(lowest, n.dot(p));
  }
  return lowest - n.dot(plane.pose.translation) <= margin;
}

enum class Filters { MaskOnly, MaskAndIgnores, GroupsMaskAndIgnores };

/// The owner node of a collider: its link, or L + its mocap body.
inline std::uint64_t owner_node(const LowPhyScene& scene, std::uint64_t c) {
  const auto& p = scene.colliders[c].parent;
  return p.kind == tarvensim_core::model::collider::BodyKind::Link ? p.index : scene.links.size() + p.index;
}

/// The pair rules of `filters`: masks, then the ignore set, then the groups.
inline bool accepted(const RandomScene& s, Filters filters, std::uint64_t a, std::uint64_t b) {
  const LowPhyScene& scene = s.harness.scene();
  const auto& ma = scene.colliders[a].collision_mask;
  const auto& mb = scene.colliders[b].collision_mask;
  if (((ma.collide_group & mb.collide_with) | (ma.collide_with & mb.collide_group)) == 0) return false;
  if (filters != Filters::MaskOnly && s.ignores.contains(OrderedPair::from({a, b}))) return false;
  if (filters == Filters::GroupsMaskAndIgnores && s.groups[a] && s.groups[a] == s.groups[b]) return false;
  return true;
}

/// Whether a plane collider `plane` and a collider `other` with a usable box touch
/// in the bounds the last run left in the workspace's cache.
inline bool plane_pair(const RandomScene& s, std::uint64_t plane, std::uint64_t other) {
  const auto& cache = s.harness.ws.world_bounds;
  const auto box = cache.get(other).usable_aabb();
  return cache.get(plane).is_infinite() && box &&
         reaches_plane(cache.get(plane), s.harness.bp.collider_local_bounds[plane].margin, s.harness.scene().shape_axis,
                       *box);
}

/// The geometric rule of the BVH search over the bounds the last run left in the
/// workspace's cache: a plane and a box that reaches it, or two strictly
/// overlapping usable boxes on different nodes that are not both root colliders.
inline bool bvh_candidate(const RandomScene& s, std::uint64_t a, std::uint64_t b) {
  const LowPhyScene& scene = s.harness.scene();
  const auto& cache = s.harness.ws.world_bounds;
  if (cache.get(a).is_infinite() || cache.get(b).is_infinite()) return plane_pair(s, a, b) || plane_pair(s, b, a);
  const auto ba = cache.get(a).usable_aabb();
  const auto bb = cache.get(b).usable_aabb();
  const std::uint64_t oa = owner_node(scene, a), ob = owner_node(scene, b);
  return ba && bb && oa != ob && !(oa == 0 && ob == 0) && strictly_overlap(*ba, *bb);
}

/// Every pair the rules of the BVH search allow, by brute force over the bounds the
/// last run left in the workspace's cache.
inline PairSet reference(const RandomScene& s, Filters filters) {
  PairSet out;
  const std::uint64_t n = s.harness.scene().colliders.size();
  for (std::uint64_t a = 0; a < n; ++a) {
    for (std::uint64_t b = a + 1; b < n; ++b) {
      if (bvh_candidate(s, a, b) && accepted(s, filters, a, b)) out.emplace(a, b);
    }
  }
  return out;
}

}  // namespace random_scenes
