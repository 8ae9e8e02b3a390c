/*
 * Checks the geometry of tile containers on plain rectangles and numbers, without a tree: splits
 * by share, grid cells and resizes.
 */
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/tiles/linear_layout.hpp"

namespace {

using namespace app_framework::tiles;

TEST(TileLayout, LinearSplitsByShareAfterTheGaps) {
  const std::vector<float> shares{1, 2, 1};
  // The two gaps leave 100 of 104 pixels, so the shares give widths of 25, 50 and 25.
  const std::vector<Rect> parts = split_rect({{0, 0}, {104, 50}}, LinearDirection::Horizontal, shares, 2);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0], (Rect{{0, 0}, {25, 50}}));
  EXPECT_EQ(parts[1], (Rect{{27, 0}, {77, 50}}));
  EXPECT_EQ(parts[2], (Rect{{79, 0}, {104, 50}})) << "the last part ends on the edge";
  const std::vector<float> none{0, 0};
  // Shares that add up to zero split evenly, here 20 pixels each.
  EXPECT_EQ(split_rect({{0, 10}, {40, 50}}, LinearDirection::Vertical, none, 0)[1], (Rect{{0, 30}, {40, 50}}));
}

TEST(TileLayout, GridCellsInRowsOfTheSquareRootByDefault) {
  const std::vector<Rect> cells = grid_cells({{0, 0}, {100, 100}}, 3, 0, 0);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0], (Rect{{0, 0}, {50, 50}}));
  EXPECT_EQ(cells[1], (Rect{{50, 0}, {100, 50}}));
  EXPECT_EQ(cells[2], (Rect{{0, 50}, {50, 100}}));
  // Three columns are asked for but two are used: (100 - 10) / 2 = 45 pixels each.
  EXPECT_EQ(grid_cells({{0, 0}, {100, 20}}, 2, 3, 10)[1], (Rect{{55, 0}, {100, 20}})) << "no more columns than cells";
}

TEST(TileLayout, AResizeKeepsThePairsShareAndStopsAtTheMinimumSize) {
  struct Case {
    float delta, first, second;
  };
  // Shares 1 and 3 over 40 and 120 pixels.
  const Case cases[] = {{40, 2, 2}, {-5, 0.875f, 3.125f}, {-100, 0.8f, 3.2f}, {500, 3.2f, 0.8f}};
  for (const Case& c : cases) {
    // Four shares over 160 pixels make 0.025 a pixel, so -5 leaves 35 pixels or 0.875. Moving by
    // -100 stops at 32 pixels, which is 0.8.
    const auto [first, second] = resize_shares({1, 3}, {40, 120}, c.delta, 32);
    EXPECT_FLOAT_EQ(first, c.first) << c.delta;
    EXPECT_FLOAT_EQ(second, c.second) << c.delta;
  }
  EXPECT_EQ(resize_shares({1, 3}, {20, 30}, 10, 32), (std::pair<float, float>{1, 3})) << "too short for two minimums";
}

}  // namespace
