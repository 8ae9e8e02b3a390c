#pragma once

// Six cube faces to one equirectangular panorama (+Z up), nearest neighbour.

#include <array>
#include <cstdint>
#include <vector>

namespace tarvenapp::gs_ibl_baker::imp {

/// 8-bit RGB, rows top to bottom.
struct RgbImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  ///< width × height × 3
};

/// The panorama of 4R × 2R. Pixel (row j, column i) looks along
///   λ = π/2 − π·(j + 0.5)/(2R),  φ = 2π·(i + 0.5)/(4R) − π,
///   w = (cos λ·sin φ, −cos λ·cos φ, sin λ),
/// taken from the face of w's largest axis (X before Y before Z on ties, zero positive) at
///   a = (w·r)/|w·f|, b = (w·u)/|w·f|,
///   column = ⌊clamp((a + 1)/2·(W − 1))⌋, row = ⌊clamp((1 − b)/2·(H − 1))⌋.
/// `faces` are in face-table order; each must hold at least one pixel.
RgbImage stitch_panorama(const std::array<RgbImage, 6>& faces, std::uint32_t resolution);

}  // namespace tarvenapp::gs_ibl_baker::imp
