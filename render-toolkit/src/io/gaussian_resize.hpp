#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace render_toolkit::io::texture {

/// Resamples interleaved pixels of `channels` channels of type T (8-bit, 16-bit or float,
/// stored as bytes) from w × h to out_w × out_h with a separable Gaussian filter, every
/// channel alike:
///   g(x) ∝ exp(−x² / (2σ²)),  σ = 0.5,  support |x| < 3,
/// x measured in output pixels (source distances divided by the scale w / out_w when it
/// shrinks), weights normalised over the source pixels that exist (edges clamp). Integer
/// channels round to the nearest value and clamp to their range.
template <typename T>
std::vector<std::byte> gaussian_resize(std::span<const std::byte> pixels, std::uint32_t w, std::uint32_t h,
                                       std::uint32_t channels, std::uint32_t out_w, std::uint32_t out_h);

}  // namespace render_toolkit::io::texture
