#pragma once

// The Python class `Site`: a frame fixed to a link or to the world, its description
// and its world pose, position, rotation and Jacobian in each world.

#include <array>
#include <cstddef>

#include <Eigen/Core>
#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

/// The handle of one site: its SceneModel and its index, no world state.
struct PySite {
  pybind11::object model;
  std::size_t index = 0;
};

/// A unit quaternion [i, j, k, w] of a rotation matrix, by the branch on the
/// largest of the trace and the diagonal (the non-trace branches give the negated
/// quaternion, the same rotation).
std::array<float, 4> quaternion_of(const Eigen::Matrix3f& r);

/// Adds `Site`.
void add_site(pybind11::module_& module);

}  // namespace tarvensim_python::elements
