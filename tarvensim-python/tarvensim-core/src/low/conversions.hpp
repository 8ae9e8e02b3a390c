#pragma once

// Conversions of compiled-model values into the Python values of `tarvensim.low`.

#include <array>
#include <cstdint>
#include <span>

#include <Eigen/Core>
#include <pybind11/pybind11.h>

#include "tarvensim_core/model/collider/collider.hpp"
#include "tarvensim_core/model/constraint/constraint_force_model.hpp"

namespace tarvensim_python::low {

/// A new list of Python floats.
pybind11::list float_list(std::span<const float> values);

/// The quaternion [x, y, z, w] of a rotation matrix, in single precision and not
/// renormalised (Shepperd's method: the branch on the largest of the trace and the
/// diagonal keeps the divisor away from 0).
std::array<float, 4> quaternion_of(const Eigen::Matrix3f& m);

/// A `ForceDesc` for a force model: its kind and seven coefficients.
pybind11::object force_desc(const tarvensim_core::model::constraint::ConstraintForceModel& model);

/// An `Entity`: `ty` "link" for a link, else "mocap", and the body's index.
pybind11::object entity(bool link, std::uint64_t index);

/// An `Entity` for a body reference: kind Link gives "link", any other "mocap".
inline pybind11::object entity(const tarvensim_core::model::collider::BodyRef& body) {
  return entity(body.kind == tarvensim_core::model::collider::BodyKind::Link, body.index);
}

}  // namespace tarvensim_python::low
