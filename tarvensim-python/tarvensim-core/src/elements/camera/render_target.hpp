#pragma once

// Render targets of cameras as the camera module keeps them: one unsigned 64-bit
// word, 0 for the window and (width << 32) | height for an image (both sides are
// positive, so an image never reads as the window).

#include <cstdint>

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements::camera {

/// "window" for 0, "image" for any other word.
const char* render_target_text(std::uint64_t target);

/// The word of the Python arguments (target, w, h): "window" (w and h still read as
/// unsigned 32-bit integers) or "image" with both sides positive; otherwise
/// ValueError, raised before anything is stored.
std::uint64_t parse_render_target(pybind11::handle target, pybind11::handle w, pybind11::handle h);

/// The image size a render-target setter takes when none is given.
inline constexpr std::uint32_t kDefaultImageWidth = 400;
inline constexpr std::uint32_t kDefaultImageHeight = 300;

}  // namespace tarvensim_python::elements::camera
