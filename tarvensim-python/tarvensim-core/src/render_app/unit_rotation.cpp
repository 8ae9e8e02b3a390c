/*
 * Scales a rotation of four numbers to unit length and reorders it for Eigen.
 */
#include "render_app/unit_rotation.hpp"

#include <cmath>

#include <pybind11/pybind11.h>

namespace tarvensim_python::render_app {

Eigen::Quaternionf unit_rotation(const std::array<float, 4>& q) {
  const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // Negated so that a NaN length is refused along with zero; (0, 0, 0, 2) has length 2 and gives w
  // = 1.
  if (!(length > 0.0f)) {
    PyErr_SetString(PyExc_ValueError, "quaternion must be non-zero");
    throw pybind11::error_already_set();
  }
  // Eigen's constructor takes (w, x, y, z).
  return Eigen::Quaternionf(q[3] / length, q[0] / length, q[1] / length, q[2] / length);
}

}  // namespace tarvensim_python::render_app
