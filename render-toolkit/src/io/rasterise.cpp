/*
 * Paints the built-in textures (gradient, checker, flat) and the stacked faces of generated skies
 * as tightly packed RGBA8 bytes, row by row. The sources append pixels to a reserved buffer, while
 * the mark is painted afterwards over a finished one. Alpha is 255 throughout. Sizes are taken as
 * given: a zero side gives an empty buffer, and upper limits are left to the caller.
 */
#include "render_toolkit/io/rasterise.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "tarven_utils/float_ops.hpp"

namespace render_toolkit::io::texture {

namespace {

using Rgb = std::array<float, 3>;

std::array<std::byte, 4> rgba8(const Rgb& rgb) {
  std::array<std::byte, 4> out{};
  // The product goes through saturating_cast because a plain conversion of a float outside the
  // integer's range is undefined in C++.
  for (int i = 0; i < 3; ++i) out[i] = std::byte{tarven_utils::saturating_cast<std::uint8_t>(rgb[i] * 255.0f)};
  out[3] = std::byte{255};
  return out;
}

/// rgb2·t + rgb1·(1 − t).
Rgb mix(const Rgb& rgb1, const Rgb& rgb2, float t) {
  Rgb out{};
  for (int i = 0; i < 3; ++i) out[i] = rgb2[i] * t + rgb1[i] * (1.0f - t);
  return out;
}

void append(std::vector<std::byte>& out, const std::array<std::byte, 4>& pixel, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
}

// Overwrites one pixel in place. `pixels` must already hold it, as nothing is checked here; `row`
// is a std::size_t, so the product is not cut to 32 bits on a 64-bit build.
void paint(std::vector<std::byte>& pixels, std::uint32_t width, std::size_t row, std::size_t col,
           const std::array<std::byte, 4>& pixel) {
  std::copy(pixel.begin(), pixel.end(), pixels.begin() + static_cast<std::ptrdiff_t>((row * width + col) * 4));
}

}  // namespace

// A radial gradient: rgb1 at the centre, rgb2 from distance 1 outwards, where 1 is half a side. On
// a non-square texture the rings therefore become ellipses.
std::vector<std::byte> rasterise_gradient(const BuildinAttr& attr, std::uint32_t width, std::uint32_t height) {
  std::vector<std::byte> out;
  out.reserve(std::size_t(width) * height * 4);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  for (std::uint32_t r = 0; r < height; ++r)
    for (std::uint32_t c = 0; c < width; ++c) {
      // Maps the column to [−1, 1): with w = 4 the columns give −1, −0.5, 0 and 0.5, so the centre
      // falls on column w/2.
      const float x = 2.0f * static_cast<float>(c) / w - 1.0f;
      const float y = 2.0f * static_cast<float>(r) / h - 1.0f;
      const float d = 2.0f * std::sqrt(x * x + y * y) - 1.0f;
      // d / sqrt(d² + 1) is ±1/√2 at d = ±1, and the factor √2 stretches that to ±1. Distance 0
      // gives t = 0, 0.5 gives 0.5 and 1 gives 1. The clamp is needed for the corners: at distance
      // √2 the formula yields about 1.12.
      const float t = std::clamp((d / std::sqrt(d * d + 1.0f) * 1.4142135f + 1.0f) * 0.5f, 0.0f, 1.0f);
      append(out, rgba8(mix(attr.rgb1, attr.rgb2, t)), 1);
    }
  return out;
}

std::vector<std::byte> rasterise_checker(const BuildinAttr& attr, std::uint32_t width, std::uint32_t height) {
  std::vector<std::byte> out;
  out.reserve(std::size_t(width) * height * 4);
  // An odd side puts its extra pixel in the second half: width 5 splits into 2 and 3.
  const std::uint32_t half_w = width / 2, half_h = height / 2;
  const std::array<std::byte, 4> first = rgba8(attr.rgb1), second = rgba8(attr.rgb2);
  for (std::uint32_t r = 0; r < height; ++r) {
    // Each row is two runs: up to half_w, then the rest.
    const bool top = r < half_h;
    append(out, top ? first : second, half_w);
    append(out, top ? second : first, width - half_w);
  }
  return out;
}

std::vector<std::byte> rasterise_flat(const BuildinAttr& attr, std::uint32_t width, std::uint32_t height) {
  std::vector<std::byte> out;
  out.reserve(std::size_t(width) * height * 4);
  append(out, rgba8(attr.rgb1), std::size_t(width) * height);
  return out;
}

// Draws one-pixel lines in markrgb over existing pixels. `pixels` must hold width × height × 4
// bytes.
void apply_mark(std::vector<std::byte>& pixels, const BuildinAttr& attr, std::uint32_t width, std::uint32_t height) {
  using velkora_scene_descriptor::visuals::Mark;
  // Without this return, height − 1 and width − 1 would wrap around and paint far outside the
  // buffer.
  if (width == 0 || height == 0) return;
  const std::array<std::byte, 4> mark = rgba8(attr.markrgb);
  const auto mark_row = [&](std::size_t row) {
    for (std::size_t c = 0; c < width; ++c) paint(pixels, width, row, c, mark);
  };
  const auto mark_col = [&](std::size_t col) {
    for (std::size_t r = 0; r < height; ++r) paint(pixels, width, r, col, mark);
  };
  switch (attr.mark) {
    case Mark::Edge:
      mark_row(0);
      mark_row(height - 1);
      mark_col(0);
      mark_col(width - 1);
      break;
    case Mark::Cross:
      // On an even side the line lies just past the middle: row 2 of 4.
      mark_row(height / 2);
      mark_col(width / 2);
      break;
    case Mark::None_:
    case Mark::Random: break;
  }
}

// Returns six face × face squares in the order +X, −X, +Y, −Y, +Z, −Z. The four sides share one
// gradient that starts at the colour of the +Y face and runs towards that of the −Y face.
std::vector<std::byte> gradient_sky_faces(const BuildinAttr& attr, std::uint32_t face) {
  std::vector<std::byte> side;
  side.reserve(std::size_t(face) * face * 4);
  // t stays below 1: with face = 4 the rows take 0, 0.25, 0.5 and 0.75, so the full rgb2 appears
  // on the −Y face alone.
  for (std::uint32_t s = 0; s < face; ++s)
    append(side, rgba8(mix(attr.rgb1, attr.rgb2, static_cast<float>(s) / static_cast<float>(face))), face);
  std::vector<std::byte> out;
  out.reserve(side.size() * 6);
  const std::size_t texels = std::size_t(face) * face;
  out.insert(out.end(), side.begin(), side.end());  // +X
  out.insert(out.end(), side.begin(), side.end());  // −X
  append(out, rgba8(attr.rgb1), texels);            // +Y
  append(out, rgba8(attr.rgb2), texels);            // −Y
  out.insert(out.end(), side.begin(), side.end());  // +Z
  out.insert(out.end(), side.begin(), side.end());  // −Z
  return out;
}

// Uses the same face order as the gradient sky, with rgb2 on +Y and rgb1 on the other five faces.
std::vector<std::byte> flat_sky_faces(const BuildinAttr& attr, std::uint32_t face) {
  std::vector<std::byte> out;
  const std::size_t texels = std::size_t(face) * face;
  out.reserve(texels * 6 * 4);
  append(out, rgba8(attr.rgb1), texels * 2);  // +X, −X
  append(out, rgba8(attr.rgb2), texels);      // +Y
  append(out, rgba8(attr.rgb1), texels * 3);  // −Y, +Z, −Z
  return out;
}

}  // namespace render_toolkit::io::texture
