#pragma once

// A square part of an RGBA8 picture, for comparing one region of a window with a golden.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "app_framework/image/image.hpp"

namespace tarvenapp_test {

/// The `size` × `size` pixels of `picture` from column `left` and row `top`.
inline app_framework::image::Image crop(const app_framework::image::Image& picture, std::uint32_t left,
                                        std::uint32_t top, std::uint32_t size) {
  app_framework::image::Image part = app_framework::image::Image::render_target(size, size, picture.format);
  part.data.resize(static_cast<std::size_t>(size) * size * 4);
  for (std::uint32_t y = 0; y < size; ++y)
    std::copy_n(picture.data.begin() + (static_cast<std::ptrdiff_t>(top + y) * picture.width + left) * 4, size * 4,
                part.data.begin() + static_cast<std::ptrdiff_t>(y) * size * 4);
  return part;
}

}  // namespace tarvenapp_test
