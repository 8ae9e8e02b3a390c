#pragma once

// Textures a scene describes by colours and a size, rasterised into RGBA8 pixels: rows
// top to bottom, bytes R, G, B, A; a channel is trunc(value · 255) clamped to [0, 255],
// alpha 255.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "velkora_scene_descriptor/visuals/texture.hpp"

namespace render_toolkit::io::texture {

using velkora_scene_descriptor::visuals::BuildinAttr;

/// A radial gradient, rgb1 at the centre, rgb2 toward the corners. For pixel (r, c):
///   x = 2c/W − 1,  y = 2r/H − 1,  d = 2·√(x² + y²) − 1,
///   t = clamp((d / √(d² + 1) · √2 + 1) / 2, 0, 1),  colour = rgb2·t + rgb1·(1 − t).
std::vector<std::byte> rasterise_gradient(const BuildinAttr& attr, std::uint32_t width, std::uint32_t height);

/// Four quadrants split at W/2 and H/2 (integer division): rgb1 top-left and bottom-right,
/// rgb2 in the other two.
std::vector<std::byte> rasterise_checker(const BuildinAttr& attr, std::uint32_t width, std::uint32_t height);

/// Every pixel rgb1.
std::vector<std::byte> rasterise_flat(const BuildinAttr& attr, std::uint32_t width, std::uint32_t height);

/// Paints `markrgb` over the attribute's mark: `Edge` the first and last rows and columns,
/// `Cross` row H/2 and column W/2; `None_` and `Random` mark nothing.
void apply_mark(std::vector<std::byte>& pixels, const BuildinAttr& attr, std::uint32_t width, std::uint32_t height);

/// Six `face` × `face` faces stacked top to bottom, +X, −X, +Y, −Y, +Z, −Z: +Y rgb1, −Y
/// rgb2, and the four sides fading row by row from rgb1 (top) toward rgb2,
/// rgb2·(s/face) + rgb1·(1 − s/face) on row s.
std::vector<std::byte> gradient_sky_faces(const BuildinAttr& attr, std::uint32_t face);

/// Six faces as for gradient_sky_faces, all rgb1 but +Y, which is rgb2.
std::vector<std::byte> flat_sky_faces(const BuildinAttr& attr, std::uint32_t face);

}  // namespace render_toolkit::io::texture
