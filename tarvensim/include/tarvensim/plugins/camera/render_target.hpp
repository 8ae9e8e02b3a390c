#pragma once

// Where a camera renders, as `Camera::render_target` keeps it: one unsigned 64-bit word,
// 0 for the window and (width << 32) | height for an image of width × height pixels.
// An image has both sides positive, so it never reads as the window; a word with one
// zero side names no image that could be drawn and reads as the window too.

#include <cstdint>
#include <optional>

namespace tarvensim::plugins::camera {

inline constexpr std::uint64_t kWindowRenderTarget = 0;

/// The size of an image render target, pixels.
struct ImageTargetSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const ImageTargetSize&) const = default;
};

/// The word of an image of `size` (both sides positive).
constexpr std::uint64_t image_render_target(ImageTargetSize size) {
  return (static_cast<std::uint64_t>(size.width) << 32) | size.height;
}

/// The image `word` names; none for the window.
constexpr std::optional<ImageTargetSize> decode_render_target(std::uint64_t word) {
  const ImageTargetSize size{static_cast<std::uint32_t>(word >> 32), static_cast<std::uint32_t>(word)};
  if (size.width == 0 || size.height == 0) return std::nullopt;
  return size;
}

}  // namespace tarvensim::plugins::camera
