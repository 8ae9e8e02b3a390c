// The coarse pass: the ray–box test and the grid walk.

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_raycast/rayaabb/aabb_ray.hpp"

namespace {

using Eigen::Vector3f;
using tarvensim_broadphase::interface::Aabb3;
using tarvensim_broadphase::interface::ColliderWorldBound;
using tarvensim_broadphase::interface::ColliderWorldBoundCache;
using tarvensim_broadphase::interface::OptionalAabb;
using tarvensim_broadphase::spatial_acc::GridInfo;
using tarvensim_raycast::raycast_low::RaycastCandidates;
using tarvensim_raycast::rayaabb::AabbRay;
using Ray = phys_collision::raycast::Ray;

TEST(AabbRay, EntersBoxesAlongTheRay) {
  const Aabb3 box{{1, -1, -1}, {3, 1, 1}};
  struct Case {
    const char* name;
    Ray ray;
    float max_distance;
    std::optional<float> entry;
  };
  // From x = −3 the box face at 1 is 4 away, so a reach of 3.9 fails and exactly 4.0 passes. In
  // the diagonal case x is entered at 1/0.6 ≈ 1.667 and y at 1/0.8 = 1.25, and the later of the
  // two is the entry. An origin inside yields a negative entry, not 0.
  const Case cases[] = {
      {"ahead", {{-3, 0, 0}, {1, 0, 0}}, 100, 4.0f},
      {"origin inside", {{2, 0, 0}, {1, 0, 0}}, 100, -1.0f},
      {"behind", {{5, 0, 0}, {1, 0, 0}}, 100, std::nullopt},
      {"beside", {{-3, 2, 0}, {1, 0, 0}}, 100, std::nullopt},
      {"out of reach", {{-3, 0, 0}, {1, 0, 0}}, 3.9f, std::nullopt},
      {"just in reach", {{-3, 0, 0}, {1, 0, 0}}, 4.0f, 4.0f},
      {"diagonal", {{0, -2, 0}, {0.6f, 0.8f, 0}}, 100, 1.6666666f},
  };
  for (const Case& c : cases) {
    const auto entry = AabbRay(c.ray, c.max_distance).entry(box);
    ASSERT_EQ(entry.has_value(), c.entry.has_value()) << c.name;
    if (entry) {
      EXPECT_NEAR(*entry, *c.entry, 1e-6f) << c.name;
    }
  }
}

/// Boxes as the grid's item source.
struct Boxes {
  std::vector<Aabb3> boxes;
  // The grid reads an item's box through this method; items are indices into boxes.
  OptionalAabb get_world_aabb(std::uint64_t i) const { return boxes[i]; }
};

// Bounds are pushed in box order, so a collider's number is its index in boxes.
ColliderWorldBoundCache cache_of(const std::vector<Aabb3>& boxes) {
  ColliderWorldBoundCache cache;
  for (const Aabb3& b : boxes) cache.bounds.push_back(ColliderWorldBound::finite(b));
  return cache;
}

// A set drops order and repeats, so a collider pushed from several cells compares as one.
std::set<std::uint64_t> colliders(const RaycastCandidates& candidates) {
  std::set<std::uint64_t> out;
  for (const auto& c : candidates.items) out.insert(c.collider);
  return out;
}

TEST(GridWalk, ARayAlongTheFlattenedAxisVisitsOnlyTheCellUnderItsOrigin) {
  GridInfo grid;
  grid.axis = 2;
  grid.origin_u = grid.origin_v = 0.0f;
  grid.max_u = grid.max_v = 4.0f;
  grid.count_u = grid.count_v = 4;
  grid.cell_size_u = grid.cell_size_v = 1.0f;
  // Both boxes lie under the ray; only collider 0 is filed in the cell (1, 1).
  const std::vector<Aabb3> boxes = {{{1, 1, 0}, {2, 2, 1}}, {{1.2f, 1.2f, 0}, {2.5f, 1.8f, 1}}};
  grid.cells[{1, 1}].first = {0};
  grid.cells[{2, 1}].first = {1};
  const ColliderWorldBoundCache cache = cache_of(boxes);
  for (const float dz : {-1.0f, 1.0f}) {
    RaycastCandidates out;
    // The ray starts 5 away from z = 0 and heads for the boxes: dz = −1 starts at z = 5 going
    // down. Its shadow is the single point (1.5, 1.5), which floors to the cell (1, 1).
    const AabbRay ray(Ray{{1.5f, 1.5f, -dz * 5}, {0, 0, dz}}, 100);
    tarvensim_raycast::rayaabb::ray_aabbs_grid(grid, cache, ray, out);
    EXPECT_EQ(colliders(out), (std::set<std::uint64_t>{0})) << dz;
  }
}

TEST(GridWalk, FindsEveryBoxTheRayCrosses) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> position(-10.0f, 10.0f);
  std::uniform_real_distribution<float> extent(0.05f, 1.5f);
  std::normal_distribution<float> gauss;
  for (int scene = 0; scene < 20; ++scene) {
    Boxes source;
    for (int i = 0; i < 60; ++i) {
      // z is scaled to ±3 against ±10 for x and y, which spreads the centres least along z.
      const Vector3f c(position(rng), position(rng), 0.3f * position(rng));
      const Vector3f e(extent(rng), extent(rng), extent(rng));
      source.boxes.push_back({c - e, c + e});
    }
    std::vector<std::uint64_t> items(source.boxes.size());
    for (std::uint64_t i = 0; i < items.size(); ++i) items[i] = i;
    GridInfo grid;
    tarvensim_broadphase::interface::OptionalAabb all;
    for (const Aabb3& b : source.boxes) tarvensim_broadphase::interface::include_aabb(all, b);
    grid.layout(*all, items.size());
    grid.insert_set(items, false, source);
    const ColliderWorldBoundCache cache = cache_of(source.boxes);
    for (int r = 0; r < 50; ++r) {
      // Normalised Gaussian vectors are spread evenly over all directions.
      Vector3f d(gauss(rng), gauss(rng), gauss(rng));
      if (r % 10 == 0) d = Vector3f(0, 0, 1) * (r % 20 == 0 ? 1.0f : -1.0f);  // along the flattened axis
      // Origins reach ±15 while box centres stay within ±10, so rays can start outside the grid
      // and have to enter it.
      const Ray ray{Vector3f(position(rng), position(rng), position(rng)) * 1.5f, d.normalized()};
      const float max_distance = r % 3 == 0 ? 8.0f : 60.0f;
      const AabbRay aabb_ray(ray, max_distance);
      std::set<std::uint64_t> expected;
      for (std::uint64_t i = 0; i < source.boxes.size(); ++i) {
        // The expected set uses the same entry() over every box, so this test judges the walk and
        // not the box test.
        if (aabb_ray.entry(source.boxes[i])) expected.insert(i);
      }
      RaycastCandidates out;
      tarvensim_raycast::rayaabb::ray_aabbs_grid(grid, cache, aabb_ray, out);
      EXPECT_EQ(colliders(out), expected) << "scene " << scene << " ray " << r;
      // Exact equality holds because both sides run the same function on the same box and ray.
      for (const auto& c : out.items) EXPECT_EQ(c.entry, *aabb_ray.entry(source.boxes[c.collider]));
    }
  }
}

}  // namespace
