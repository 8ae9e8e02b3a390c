#pragma once

// The Python form of a camera's render target: the texts "window" and "image" over the
// word of tarvensim/plugins/camera/render_target.hpp.

#include <cstdint>

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements::camera {

/// "window" or "image", as `decode_render_target` reads the word.
const char* render_target_text(std::uint64_t target);

/// The word of the Python arguments (target, w, h): "window" (w and h still read as
/// unsigned 32-bit integers) or "image" with both sides positive; otherwise
/// ValueError, raised before anything is stored.
std::uint64_t parse_render_target(pybind11::handle target, pybind11::handle w, pybind11::handle h);

/// The image size a render-target setter takes when none is given.
inline constexpr std::uint32_t kDefaultImageWidth = 400;
inline constexpr std::uint32_t kDefaultImageHeight = 300;

}  // namespace tarvensim_python::elements::camera
