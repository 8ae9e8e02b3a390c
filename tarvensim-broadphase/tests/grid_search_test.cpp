// The uniform grid: layout, cell ranges, and the pair search against all pairs.

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <unordered_map>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_broadphase/interface/query_collider.hpp"
#include "tarvensim_broadphase/spatial_acc/grid.hpp"
#include "tarvensim_broadphase/spatial_acc/root_collider_grid.hpp"

namespace {

using namespace tarvensim_broadphase::spatial_acc;

// Checks the uniform grid from its layout up to the lookups built on it. A box source such as this
// one hands out boxes by index; GridSolver::solve lays out the grid from them, fills its cells and
// writes the candidate pairs. The fixed cases pin down cell counts, boundaries and the reuse of
// storage, and the random ones compare the results with a plain exhaustive search. The root grid
// tests do the same for lookups of a single box against a fixed set of colliders. The random
// generators have fixed seeds, so a failing round can be repeated.
struct Boxes {
  std::vector<Aabb3> boxes;
  OptionalAabb get_world_aabb(std::uint64_t i) const { return boxes.at(i); }
};

Aabb3 box(float x0, float y0, float z0, float x1, float y1, float z1) {
  return Aabb3{Eigen::Vector3f(x0, y0, z0), Eigen::Vector3f(x1, y1, z1)};
}

// The range is half open, and from == to gives an empty list, which the two-list tests use when
// the split falls at either end.
std::vector<std::uint64_t> iota(std::uint64_t from, std::uint64_t to) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t i = from; i < to; ++i) out.push_back(i);
  return out;
}

struct LayoutCase {
  const char* name;
  Aabb3 bounds;
  std::uint64_t items;
  std::uint64_t axis, count_u, count_v;
};

// The counts fit about one cell for ten items, shared out by the ratio of the two sides and
// rounded up. For 400 items on a square floor, √40 ≈ 6.3 gives 7 along X and 40 / 7 ≈ 5.7 gives 6
// along Y. For the wall, u is X and v is Z: √(10 / 40 · 16) = 2, then 16 / 2 = 8. Even 5 items
// give 2 × 2.
TEST(GridSearch, LayoutFlattensTheThinnestAxis) {
  const LayoutCase cases[] = {
      {"floor layer, 25 items", box(0, 0, 0, 10, 10, 0.1f), 25, 2, 2, 2},
      {"floor layer, 400 items", box(0, 0, 0, 10, 10, 0.1f), 400, 2, 7, 6},
      {"wall along Y", box(0, 0, 0, 10, 0.1f, 40), 160, 1, 2, 8},
      {"thin along X", box(0, 0, 0, 0.1f, 10, 10), 5, 0, 2, 2},
      {"cube, ties prefer X", box(0, 0, 0, 1, 1, 1), 5, 0, 2, 2},
      // √(1e29 / 0.4 · 2) cells along X would be some 7e14: 16 per group of ten items.
      {"a box of 1e29 along X", box(-1e29f, 0, 0, 1e29f, 0.4f, 0.4f), 20, 1, 32, 2},
  };
  for (const LayoutCase& c : cases) {
    GridInfo grid;
    grid.layout(c.bounds, c.items);
    EXPECT_EQ(grid.axis, c.axis) << c.name;
    EXPECT_EQ(grid.count_u, c.count_u) << c.name;
    EXPECT_EQ(grid.count_v, c.count_v) << c.name;
  }
}

TEST(GridSearch, BoxEndingOnACellBoundaryStaysOutOfTheNextCell) {
  GridInfo grid;
  grid.layout(box(0, 0, 0, 4, 4, 0), 25);  // 2 × 2 cells of 2 × 2
  // The box ends at exactly 2, where the second cell starts, so the last index has to stay 0 on
  // both axes.
  const CellRange inner = grid.calc_cell_coords_bounds(box(0, 0, 0, 2, 2, 0));
  EXPECT_EQ(inner.u_last, 0u);
  EXPECT_EQ(inner.v_last, 0u);
  const CellRange across = grid.calc_cell_coords_bounds(box(1, 1, 0, 3, 3, 0));
  EXPECT_EQ(across.u_first, 0u);
  EXPECT_EQ(across.u_last, 1u);
  // A box that reaches past the grid on both sides is clamped to the first and last cells, 0 and
  // 1.
  const CellRange outside = grid.calc_cell_coords_bounds(box(-5, -5, 0, 9, 9, 0));
  EXPECT_EQ(outside.u_first, 0u);
  EXPECT_EQ(outside.u_last, 1u);
}

TEST(GridSearch, OverlapAcrossFourCellsIsReportedOnce) {
  Boxes boxes{{box(0, 0, 0, 2.5f, 2.5f, 0.1f), box(1.5f, 1.5f, 0, 4, 4, 0.1f)}};
  // Pad with far items so that the grid has several cells.
  for (int i = 0; i < 20; ++i) boxes.boxes.push_back(box(10.0f + i, 10, 0, 10.5f + i, 10.5f, 0.1f));
  GridInfo grid;
  std::vector<OrderedPair> out;
  const auto items = iota(0, boxes.boxes.size());
  GridSolver::solve(boxes, items, nullptr, grid, out);
  // Only this pair is counted, because padding boxes that share a cell are candidates too and land
  // in the same list.
  EXPECT_EQ(std::count(out.begin(), out.end(), OrderedPair{0, 1}), 1);
}

TEST(GridSearch, NoItemWithABoxGivesNothing) {
  struct Absent {
    OptionalAabb get_world_aabb(std::uint64_t) const { return std::nullopt; }
  };
  GridInfo grid;
  std::vector<OrderedPair> out;
  const std::vector<std::uint64_t> items{0, 1, 2};
  GridSolver::solve(Absent{}, items, nullptr, grid, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(grid.occupied.empty());
  // With no box there are no bounds to lay out, and the axis reads 2, the same value it has after
  // reset().
  EXPECT_EQ(grid.axis, 2u);
}

TEST(GridSearch, ResetEmptiesTheGridAndTheNextCellsReuseTheListsItEmptied) {
  Boxes boxes{{box(0, 0, 0, 1, 1, 0.1f), box(3, 3, 0, 4, 4, 0.1f)}};
  GridInfo grid;
  std::vector<OrderedPair> out;
  const auto items = iota(0, 2);
  GridSolver::solve(boxes, items, nullptr, grid, out);
  // The addresses of the cells' lists are remembered, so that storage used again after the reset
  // can be recognised.
  std::set<const std::uint64_t*> buffers;
  for (const auto& [cell, entry] : grid.cells) buffers.insert(entry.first.data());
  ASSERT_EQ(buffers.size(), 2u);  // the two boxes sit in opposite corner cells

  grid.reset();
  EXPECT_TRUE(grid.cells.empty() && grid.occupied.empty());
  EXPECT_EQ(grid.axis, 2u);
  // The new boxes fall in cells that had no entry before, so a known address can only come from
  // lists kept through the reset, not from an entry left in place.
  boxes.boxes = {box(0, 3, 0, 1, 4, 0.1f), box(3, 0, 0, 4, 1, 0.1f)};  // the other two corners
  GridSolver::solve(boxes, items, nullptr, grid, out);
  ASSERT_EQ(grid.cells.size(), 2u);
  for (const auto& [cell, entry] : grid.cells) {
    // One item in each list shows that the earlier contents are gone although the storage is the
    // same.
    EXPECT_EQ(entry.first.size(), 1u);
    EXPECT_TRUE(buffers.contains(entry.first.data()));
  }
}

/// Boxes that each cover many cells, as boxes laid on one another do: the search reports
/// exactly the pairs, in exactly the order, of trying every pair in every cell.
TEST(GridSearch, BoxesOverManyCellsGiveThePairsOfEveryPairTriedInEveryCell) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(-5.0f, 5.0f), size(0.5f, 8.0f);
  for (int round = 0; round < 60; ++round) {
    Boxes boxes;
    const int n = std::uniform_int_distribution<int>(2, 150)(rng);
    for (int i = 0; i < n; ++i) {
      const Eigen::Vector3f lo(pos(rng), pos(rng), pos(rng) * 0.1f);
      // A third of the rounds lay every box at one place.
      const Eigen::Vector3f at = round % 3 == 0 ? Eigen::Vector3f(0, 0, 0) : lo;
      boxes.boxes.push_back(Aabb3{at, at + Eigen::Vector3f(size(rng), size(rng), 0.2f)});
    }
    // Odd rounds search across two lists, the indices below split and those from split on; even
    // rounds search within one list and pass no second one. The split may be 0 or n, so an empty
    // list on either side is covered too.
    const bool bipartite = round % 2 == 1;
    const std::uint64_t split = bipartite ? std::uniform_int_distribution<std::uint64_t>(0, n)(rng) : n;
    const auto a = iota(0, split);
    const auto b = iota(split, n);
    const std::span<const std::uint64_t> b_span(b);
    GridInfo grid;
    std::vector<OrderedPair> out;
    GridSolver::solve(boxes, a, bipartite ? &b_span : nullptr, grid, out);
    std::vector<OrderedPair> tried;
    const auto tryout = [&](const Cell& cell, std::uint64_t x, std::uint64_t y) {
      // A pair may share several cells, and reports_pair_in names the one that reports it. Without
      // this test the expected list would repeat the pair for each shared cell.
      if (grid.reports_pair_in(cell, x, y)) tried.push_back(OrderedPair::from({x, y}));
    };
    // Cells are visited in the order of occupied and items in the order of each cell's lists,
    // because the comparison below is of whole vectors and so checks the order as well as the
    // pairs.
    for (const Cell& cell : grid.occupied) {
      const CellEntry& entry = grid.cells.at(cell);
      for (std::size_t p = 0; p < entry.first.size(); ++p) {
        if (bipartite) {
          for (const std::uint64_t y : entry.second) tryout(cell, entry.first[p], y);
        } else {
          for (std::size_t q = p + 1; q < entry.first.size(); ++q) tryout(cell, entry.first[p], entry.first[q]);
        }
      }
    }
    EXPECT_EQ(out, tried) << "round " << round << ", " << n << " boxes";
  }
}

/// Random boxes: the grid's candidates contain every overlapping pair (allowed
/// pairs only: within the list, or across the two lists), each once.
TEST(GridSearch, RandomBoxesCandidatesCoverAllOverlapsOnce) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-5.0f, 5.0f), size(0.05f, 2.0f);
  for (int round = 0; round < 100; ++round) {
    Boxes boxes;
    const int n = std::uniform_int_distribution<int>(1, 80)(rng);
    for (int i = 0; i < n; ++i) {
      const Eigen::Vector3f lo(pos(rng), pos(rng), pos(rng) * 0.1f);
      boxes.boxes.push_back(Aabb3{lo, lo + Eigen::Vector3f(size(rng), size(rng), size(rng))});
    }
    const bool bipartite = round % 2 == 1;
    const std::uint64_t split = bipartite ? std::uniform_int_distribution<std::uint64_t>(0, n)(rng) : n;
    const auto a = iota(0, split);
    const auto b = iota(split, n);
    const std::span<const std::uint64_t> b_span(b);
    GridInfo grid;
    std::vector<OrderedPair> out;
    GridSolver::solve(boxes, a, bipartite ? &b_span : nullptr, grid, out);
    std::set<std::pair<std::uint64_t, std::uint64_t>> found;
    for (const OrderedPair& p : out) {
      // emplace returns false for a pair already in the set, which is how a second report of it is
      // caught.
      EXPECT_TRUE(found.emplace(p.low, p.high).second) << "duplicate";
      if (bipartite) {
        // The first list holds all the lower indices, so a valid pair has its low index below
        // split and its high index at or above it.
        EXPECT_TRUE(p.low < split && p.high >= split) << "same-list pair";
      }
    }
    for (std::uint64_t i = 0; i < std::uint64_t(n); ++i) {
      for (std::uint64_t j = i + 1; j < std::uint64_t(n); ++j) {
        if (bipartite && !(i < split && j >= split)) continue;
        // The check goes one way: each overlapping pair must be among the candidates, but a
        // candidate need not overlap, since sharing a cell is enough.
        if (tarvensim_broadphase::interface::overlaps(boxes.boxes[i], boxes.boxes[j])) {
          EXPECT_TRUE(found.contains({i, j})) << i << ", " << j;
        }
      }
    }
  }
}

TEST(GridSearch, RootGridLookupReturnsASpanningColliderOnce) {
  std::unordered_map<std::uint64_t, OptionalAabb> map;
  map[4] = box(-10, -10, 0, 10, 10, 0.1f);  // spans every cell
  for (std::uint64_t i = 5; i < 40; ++i) map[i] = box(float(i) - 20, 0, 0, float(i) - 19.5f, 0.5f, 0.1f);
  map[40] = std::nullopt;  // infinite: not in the grid nor the bounds
  const auto roots = iota(4, 41);
  const RootColliderGrid root = RootColliderGrid::make(roots, tarvensim_broadphase::interface::RootColliderWorldAabbs{map});
  ASSERT_TRUE(root.bounds.has_value());
  // The least X comes from collider 5 at −15 and the least Y from collider 4 at −10, so the bounds
  // join the boxes axis by axis.
  EXPECT_EQ(root.bounds->min, Eigen::Vector3f(-15, -10, 0));
  std::vector<std::uint64_t> found{99};  // what a lookup finds replaces what was there
  root.lookup(box(-9, -9, 0, 9, 9, 1), found);
  EXPECT_EQ(std::count(found.begin(), found.end(), 4), 1);
  EXPECT_EQ(std::count(found.begin(), found.end(), 40), 0);
  EXPECT_EQ(std::count(found.begin(), found.end(), 99), 0);
  // Colliders 11 to 28 lie inside the query along X, and with the spanning collider 4 that makes
  // at least 19.
  EXPECT_GT(found.size(), 10u);
  // adjacent_find with greater_equal looks for a neighbour that is not larger than the one before
  // it; finding none means the list is strictly ascending, which also rules out duplicates.
  EXPECT_TRUE(std::adjacent_find(found.begin(), found.end(), std::greater_equal<>{}) == found.end())
      << "ascending, each once";

  const std::vector<std::uint64_t> none;
  const RootColliderGrid empty = RootColliderGrid::make(none, tarvensim_broadphase::interface::RootColliderWorldAabbs{map});
  EXPECT_FALSE(empty.bounds.has_value());
  // The list still holds the previous result here, so this also shows that a lookup in an empty
  // grid clears it.
  empty.lookup(box(0, 0, 0, 1, 1, 1), found);
  EXPECT_TRUE(found.empty());
}

/// What a lookup found before the cell table: the hash cells `box` covers, their lists
/// joined, sorted and made unique.
std::vector<std::uint64_t> lookup_through_hash_cells(const RootColliderGrid& root, const Aabb3& query) {
  std::vector<std::uint64_t> found;
  if (root.grid.occupied.empty()) return found;
  const CellRange range = root.grid.calc_cell_coords_bounds(query);
  if (range.is_empty()) return found;
  for (std::uint64_t u = range.u_first; u <= range.u_last; ++u) {
    for (std::uint64_t v = range.v_first; v <= range.v_last; ++v) {
      const auto it = root.grid.cells.find(Cell{u, v});
      // Only cells that hold an item have an entry, so a covered cell may be missing from the map.
      if (it != root.grid.cells.end()) found.insert(found.end(), it->second.first.begin(), it->second.first.end());
    }
  }
  // A collider that spans several covered cells is collected once from each, and unique() removes
  // only neighbouring repeats, so the sort must come first.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

TEST(GridSearch, RootGridTableLookupFindsWhatTheHashCellsHold) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> at(-8.0f, 8.0f);
  std::uniform_real_distribution<float> size(0.05f, 3.0f);
  const auto random_box = [&] {
    const float x = at(rng), y = at(rng), z = at(rng) * 0.1f;
    return box(x, y, z, x + size(rng), y + size(rng), z + 0.2f);
  };
  // Roots listed out of order, one without a box: each cell's list still reads ascending.
  std::unordered_map<std::uint64_t, OptionalAabb> map;
  std::vector<std::uint64_t> roots;
  // The index is tested and then decremented, so the body sees 59 down to 3 and the unsigned
  // counter never wraps.
  for (std::uint64_t i = 60; i-- > 3;) {
    map[i] = i == 17 ? OptionalAabb{} : OptionalAabb{random_box()};
    roots.push_back(i);
  }
  const RootColliderGrid root = RootColliderGrid::make(roots, tarvensim_broadphase::interface::RootColliderWorldAabbs{map});
  std::vector<std::uint64_t> found;
  // These counters show that the random queries really reached both special situations, a query
  // within one cell and one that misses the grid.
  std::size_t single_cell = 0, beyond = 0;
  for (int k = 0; k < 2000; ++k) {
    // Boxes inside the grid, across its edges and wholly outside it.
    Aabb3 query = random_box();
    if (k % 7 == 0) query.max += Eigen::Vector3f(20, 0, 0);
    if (k % 11 == 0) query.min -= Eigen::Vector3f(0, 30, 0);
    // No root box reaches past 11 along X or Y, so this query lies wholly outside. It replaces
    // whatever the two lines above made, and 154 of the 2000 queries take it.
    if (k % 13 == 0) query = box(30, 30, 0, 31, 31, 1);
    const CellRange range = root.grid.calc_cell_coords_bounds(query);
    single_cell += !range.is_empty() && range.u_first == range.u_last && range.v_first == range.v_last;
    beyond += range.is_empty();
    root.lookup(query, found);
    ASSERT_EQ(found, lookup_through_hash_cells(root, query)) << "query " << k;
  }
  EXPECT_GT(single_cell, 100u);
  EXPECT_GT(beyond, 50u);

  // A grid whose table was never made faults rather than reading past it.
  RootColliderGrid untabulated;
  // Only the hash cells are copied, so the table stays empty while the grid reports its real size,
  // and the lookup has to notice the difference before it indexes the table.
  untabulated.grid = root.grid;
  try {
    untabulated.lookup(box(0, 0, 0, 1, 1, 1), found);
    ADD_FAILURE() << "no fault";
  } catch (const tarven_utils::Fault& f) {
    EXPECT_STREQ(f.what(), fmt::format("root collider grid of {} × {} cells with a table of 0 cell starts",
                                       root.grid.count_u, root.grid.count_v)
                               .c_str());
  }
}


}  // namespace
