#pragma once

// The argument kinds of the gizmo calls. Sequences are read without naming their
// argument, as the binding layer reports them:
//   not a sequence   TypeError "expected a sequence of float, got {type}"
//   wrong length     ValueError "expected a sequence of length {n} (got {len})"
//   not a number     TypeError "expected float, got {type}"

#include <array>
#include <cstdint>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <pybind11/pybind11.h>

#include "app_framework/render/camera.hpp"
#include "render_app/basic.hpp"

namespace tarvensim_python::render_app {

/// Exactly three real numbers of any sequence (a list, a tuple, a one-dimensional array).
Eigen::Vector3f vector3_of(pybind11::handle value);

/// Exactly four real numbers (x, y, z, w), not yet normalised.
std::array<float, 4> quaternion_of(pybind11::handle value);

/// A non-negative integer that fits 32 bits; TypeError naming the argument for another
/// kind, OverflowError for a negative or too large one.
std::uint32_t count_of(pybind11::handle value, const char* name);

/// The `Color` object `value`, copied; TypeError naming the argument for another kind.
PyColor color_of(pybind11::handle value, const char* name);

/// The colour as linear RGBA, once each component is checked to lie in 0.0 to 1.0
/// (NaN does not); else ValueError "Color must be in the range 0.0..=1.0:[r, g, b, a]".
app_framework::render::LinearRgba checked_color(const PyColor& color);

}  // namespace tarvensim_python::render_app
