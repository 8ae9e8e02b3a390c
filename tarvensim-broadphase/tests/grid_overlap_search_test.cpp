// The sweep for the grid's overlapping pairs against the grid search followed by the box
// test: the same pairs in the same order.

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_broadphase/interface/aabb.hpp"
#include "tarvensim_broadphase/spatial_acc/grid.hpp"
#include "tarvensim_broadphase/spatial_acc/grid_overlap_search.hpp"

namespace {

using namespace tarvensim_broadphase::spatial_acc;

struct OptionalBoxes {
  std::vector<OptionalAabb> boxes;
  OptionalAabb get_world_aabb(std::uint64_t i) const { return boxes.at(i); }
};

/// The grid search's candidates that pass the box test, in its order.
std::vector<OrderedPair> grid_pairs_that_overlap(const OptionalBoxes& boxes, std::span<const std::uint64_t> items) {
  GridInfo grid;
  std::vector<OrderedPair> candidates;
  GridSolver::solve(boxes, items, nullptr, grid, candidates);
  std::vector<OrderedPair> kept;
  for (const OrderedPair& p : candidates) {
    const OptionalAabb& a = boxes.boxes.at(p.low);
    const OptionalAabb& b = boxes.boxes.at(p.high);
    if (a && b && tarvensim_broadphase::interface::overlaps(*a, *b)) kept.push_back(p);
  }
  return kept;
}

struct OverlapSceneKind {
  const char* name;
  /// Corners on a lattice of quarter units (on the cells' boundaries), boxes that share a
  /// face or have no extent, some absent or NaN, all laid at one place.
  bool lattice, degenerate, absent, one_place;
};

/// Random scenes of each kind; one search object serves them all, so its kept order comes
/// from other lists, of other lengths, and from the same list moved a little.
TEST(GridOverlapSearch, GivesTheGridsOverlappingPairsInItsOrder) {
  const OverlapSceneKind kinds[] = {
      {"scattered boxes", false, false, false, false},
      {"boxes on the cells' boundaries", true, false, false, false},
      {"flat and touching boxes", true, true, false, false},
      {"absent and NaN boxes", false, false, true, false},
      {"boxes laid at one place", false, false, false, true},
  };
  std::mt19937 rng(5);
  GridOverlapSearch search;
  std::size_t overlapping = 0;
  std::size_t left_to_the_grid = 0;
  for (const OverlapSceneKind& kind : kinds) {
    for (int round = 0; round < 40; ++round) {
      const int n = std::uniform_int_distribution<int>(10, 160)(rng);
      std::uniform_real_distribution<float> pos(-5.0f, 5.0f), size(0.05f, 2.5f);
      const auto coordinate = [&](float x) { return kind.lattice ? std::round(x * 4.0f) / 4.0f : x; };
      OptionalBoxes boxes;
      for (int i = 0; i < n; ++i) {
        const Eigen::Vector3f at = kind.one_place ? Eigen::Vector3f(0, 0, 0)
                                                  : Eigen::Vector3f(coordinate(pos(rng)), coordinate(pos(rng)),
                                                                    coordinate(pos(rng) * 0.1f));
        Eigen::Vector3f extent(coordinate(size(rng)), coordinate(size(rng)), coordinate(size(rng)));
        if (kind.degenerate && i % 3 == 0) extent[i % 2] = 0.0f;
        boxes.boxes.push_back(Aabb3{at, at + extent});
        if (kind.absent && i % 5 == 0) boxes.boxes.back().reset();
        if (kind.absent && i % 7 == 0 && boxes.boxes.back()) boxes.boxes.back()->min[i % 3] = std::numeric_limits<float>::quiet_NaN();
      }
      // A list in no index order: the odd items, then the even ones.
      std::vector<std::uint64_t> items;
      for (int i = 1; i < n; i += 2) items.push_back(static_cast<std::uint64_t>(i));
      for (int i = 0; i < n; i += 2) items.push_back(static_cast<std::uint64_t>(i));
      GridInfo grid;
      std::vector<OrderedPair> out;
      std::uniform_real_distribution<float> nudge(-0.05f, 0.05f);
      for (int step = 0; step < 2; ++step) {
        if (step == 1) {
          for (OptionalAabb& box : boxes.boxes) {
            if (!box) continue;
            const Eigen::Vector3f by(coordinate(nudge(rng)), coordinate(nudge(rng)), 0.0f);
            box = Aabb3{box->min + by, box->max + by};
          }
        }
        const std::vector<OrderedPair> expected = grid_pairs_that_overlap(boxes, items);
        out.clear();
        if (!search.solve(boxes, items, grid, out)) {
          // A crowd is left to the grid: only where more pairs overlap than the search keeps.
          EXPECT_TRUE(out.empty());
          EXPECT_GT(expected.size(), GridOverlapSearch::kMostOverlapsAnItem * items.size()) << kind.name;
          ++left_to_the_grid;
          continue;
        }
        EXPECT_EQ(out, expected) << kind.name << ", round " << round << ", " << n << " boxes, step " << step;
        overlapping += expected.size();
      }
    }
  }
  EXPECT_GT(overlapping, 1000u);
  // Boxes laid at one place overlap all: n(n − 1)/2 pairs, past the search's keep from 34 on.
  EXPECT_GT(left_to_the_grid, 0u);
}

TEST(GridOverlapSearch, NoBoxesGiveNoPairs) {
  OptionalBoxes boxes{std::vector<OptionalAabb>(12)};
  std::vector<std::uint64_t> items;
  for (std::uint64_t i = 0; i < 12; ++i) items.push_back(i);
  GridOverlapSearch search;
  GridInfo grid;
  std::vector<OrderedPair> out;
  EXPECT_TRUE(search.solve(boxes, items, grid, out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
