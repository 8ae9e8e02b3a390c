/*
 * Checks the built-in image rasterisers by reading single pixels out of the byte buffers they
 * return. rgb1 and rgb2 colour the flat, checker, gradient and sky images, and apply_mark paints
 * markrgb over an existing buffer, so it has to run after the fill. Buffers are row-major with
 * four bytes per pixel, and a channel is its float times 255, clamped and truncated.
 */
#include <gtest/gtest.h>

#include "render_toolkit/io/rasterise.hpp"

namespace {

using namespace render_toolkit::io::texture;
using velkora_scene_descriptor::visuals::Mark;

using RasterRgba = std::array<int, 4>;

// The width has to be that of the buffer, since the index is not checked. Widening row to size_t
// keeps the product from wrapping at 32 bits.
RasterRgba rgba_at(const std::vector<std::byte>& pixels, std::uint32_t width, std::uint32_t row, std::uint32_t col) {
  RasterRgba out{};
  for (int i = 0; i < 4; ++i) out[i] = std::to_integer<int>(pixels[(std::size_t(row) * width + col) * 4 + i]);
  return out;
}

BuildinAttr test_attr(std::array<float, 3> rgb1, std::array<float, 3> rgb2, Mark mark = Mark::None_) {
  BuildinAttr a;
  a.rgb1 = rgb1;
  a.rgb2 = rgb2;
  a.markrgb = {1.0f, 0.0f, 0.0f};
  a.mark = mark;
  return a;
}

TEST(Rasterise, MarksPaintTheBorderOrTheMiddleRowAndColumn) {
  struct Case {
    Mark mark;
    bool (*marked)(std::uint32_t row, std::uint32_t col);
    int count;
  };
  // On 4×4 the border is 16 − 4 = 12 pixels. The cross sits at index 4 / 2 = 2, and its row and
  // column share a pixel: 4 + 4 − 1 = 7. apply_mark paints nothing for Random.
  const Case cases[] = {
      {Mark::Edge, [](std::uint32_t r, std::uint32_t c) { return r == 0 || r == 3 || c == 0 || c == 3; }, 12},
      {Mark::Cross, [](std::uint32_t r, std::uint32_t c) { return r == 2 || c == 2; }, 7},
      {Mark::None_, [](std::uint32_t, std::uint32_t) { return false; }, 0},
      {Mark::Random, [](std::uint32_t, std::uint32_t) { return false; }, 0},
  };
  for (const Case& c : cases) {
    const BuildinAttr a = test_attr({0.0f, 0.5f, 1.0f}, {0.2f, 0.2f, 0.2f}, c.mark);
    std::vector<std::byte> pixels = rasterise_flat(a, 4, 4);
    apply_mark(pixels, a, 4, 4);
    int count = 0;
    for (std::uint32_t r = 0; r < 4; ++r)
      for (std::uint32_t col = 0; col < 4; ++col) {
        const bool marked = c.marked(r, col);
        count += marked;
        // 0.5 · 255 = 127.5 truncates to 127.
        const RasterRgba expected = marked ? RasterRgba{255, 0, 0, 255} : RasterRgba{0, 127, 255, 255};
        EXPECT_EQ(rgba_at(pixels, 4, r, col), expected) << static_cast<int>(c.mark) << " at " << r << ", " << col;
      }
    EXPECT_EQ(count, c.count);
  }
}

TEST(Rasterise, ACheckerHasRgb1InTheTopLeftAndBottomRightQuadrants) {
  // The split is at 3 / 2 = 1, so the top-left quadrant is a single pixel and the bottom-right one
  // is 2×2, starting at (1, 1).
  const std::vector<std::byte> pixels = rasterise_checker(test_attr({1, 1, 1}, {0, 0, 0}), 3, 3);
  ASSERT_EQ(pixels.size(), 3u * 3 * 4);
  struct Case {
    std::uint32_t row, col;
    RasterRgba colour;
  };
  const RasterRgba white{255, 255, 255, 255}, black{0, 0, 0, 255};
  for (const Case& c : {Case{0, 0, white}, Case{0, 1, black}, Case{1, 1, white}, Case{1, 0, black}, Case{2, 2, white},
                        Case{0, 2, black}})
    EXPECT_EQ(rgba_at(pixels, 3, c.row, c.col), c.colour) << c.row << ", " << c.col;
}

TEST(Rasterise, AGradientRunsFromRgb1AtTheCentreToRgb2TowardTheCorners) {
  // With black and white as the ends, the red channel shows directly how far the mix has moved
  // toward rgb2.
  const BuildinAttr a = test_attr({0, 0, 0}, {1, 1, 1});
  const std::vector<std::byte> pixels = rasterise_gradient(a, 8, 8);
  EXPECT_EQ(rgba_at(pixels, 8, 0, 0), (RasterRgba{255, 255, 255, 255}));
  // Nearer the centre (4, 4) is darker.
  EXPECT_LT(rgba_at(pixels, 8, 3, 3)[0], rgba_at(pixels, 8, 2, 2)[0]);
  EXPECT_LT(rgba_at(pixels, 8, 4, 4)[0], rgba_at(pixels, 8, 3, 3)[0]);
  // At the centre d = −1, t = (−1/√2 · √2 + 1) / 2 = 0: rgb1.
  EXPECT_EQ(rgba_at(pixels, 8, 4, 4), (RasterRgba{0, 0, 0, 255}));
}

TEST(Rasterise, SkyFacesStackPlusXToMinusZ) {
  const BuildinAttr a = test_attr({1, 0, 0}, {0, 0, 1});
  const std::vector<std::byte> gradient = gradient_sky_faces(a, 4);
  const std::vector<std::byte> flat = flat_sky_faces(a, 4);
  ASSERT_EQ(gradient.size(), 4u * 24 * 4);
  ASSERT_EQ(flat.size(), 4u * 24 * 4);
  // The last side row has s/4 = 3/4, so it stays short of rgb2: its red is 255 / 4 = 63.75, cut to
  // 63.
  const RasterRgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  // Row s of a side face: rgb2·s/4 + rgb1·(1 − s/4).
  const RasterRgba side_rows[4] = {red, RasterRgba{191, 0, 63, 255}, RasterRgba{127, 0, 127, 255},
                                   RasterRgba{63, 0, 191, 255}};
  for (std::uint32_t face = 0; face < 6; ++face)
    for (std::uint32_t s = 0; s < 4; ++s) {
      const std::uint32_t row = face * 4 + s;
      // Faces 2 and 3 are +Y and −Y in the usual cube order. The gradient makes them plain rgb1
      // and rgb2, whereas the flat sky gives +Y rgb2 and the other faces rgb1.
      const RasterRgba expected = face == 2 ? red : face == 3 ? blue : side_rows[s];
      EXPECT_EQ(rgba_at(gradient, 4, row, 1), expected) << "gradient face " << face << " row " << s;
      EXPECT_EQ(rgba_at(flat, 4, row, 3), face == 2 ? blue : red) << "flat face " << face;
    }
}

TEST(Rasterise, ChannelsTruncateAndClamp) {
  // 0.999 · 255 = 254.745 gives 254 where rounding would give 255; the two values outside 0 to 1
  // clamp to 0 and 255.
  const std::vector<std::byte> pixels = rasterise_flat(test_attr({-0.5f, 2.0f, 0.999f}, {}), 1, 1);
  EXPECT_EQ(rgba_at(pixels, 1, 0, 0), (RasterRgba{0, 255, 254, 255}));
}

}  // namespace
