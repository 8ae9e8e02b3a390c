/*
 * Translates between the packed render-target word of a camera and the Python arguments target, w
 * and h. Parsing only returns a word, so callers can reject bad input before they store anything.
 */
#include "elements/camera/render_target.hpp"

#include <cstdint>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "binding_kit/arguments.hpp"
#include "elements/element_support.hpp"
#include "tarvensim/plugins/camera/render_target.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements::camera {

namespace {

/// A non-negative integer that fits 32 bits; a larger one raises OverflowError
/// naming the argument.
std::uint32_t extract_u32(py::handle value, const char* name) {
  // Checked at full width before narrowing: 4294967295 passes, while 4294967296 would wrap to 0
  // and raises instead.
  const std::size_t wide = binding_kit::extract_usize(value, name);
  if (wide > std::numeric_limits<std::uint32_t>::max()) {
    PyErr_SetString(PyExc_OverflowError,
                    fmt::format("argument '{}': {} does not fit an unsigned 32-bit integer", name, wide).c_str());
    throw py::error_already_set();
  }
  return static_cast<std::uint32_t>(wide);
}

}  // namespace

// A word that decodes to an image size is an image; an empty result means the window.
const char* render_target_text(std::uint64_t target) {
  return tarvensim::plugins::camera::decode_render_target(target) ? "image" : "window";
}

std::uint64_t parse_render_target(py::handle target, py::handle w, py::handle h) {
  const std::string text = binding_kit::extract_str(target, "target");
  // Both sizes are read before the target is examined, so a negative w raises even for "window",
  // where a zero is accepted and ignored.
  const std::uint32_t width = extract_u32(w, "w");
  const std::uint32_t height = extract_u32(h, "h");
  if (text == "image") {
    if (width == 0 || height == 0) throw_value_error("Image width and height must be positive");
    return tarvensim::plugins::camera::image_render_target({width, height});
  }
  if (text == "window") return tarvensim::plugins::camera::kWindowRenderTarget;
  throw_value_error("Invalid render target. Use 'window' or 'image'.");
}

}  // namespace tarvensim_python::elements::camera
