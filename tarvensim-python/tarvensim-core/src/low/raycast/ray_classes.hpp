#pragma once

// The ray-cast value classes of `tarvensim.low`: `Ray`, `RaycastInfo` and `RaycastResult`.

#include <cstdint>

#include <Eigen/Core>
#include <pybind11/pybind11.h>

namespace tarvensim_python::low::raycast {

struct PyRay {
  Eigen::Vector3f origin = Eigen::Vector3f::Zero();
  /// Divided by its length at construction.
  Eigen::Vector3f direction = Eigen::Vector3f::UnitZ();
};

struct PyRaycastInfo {
  PyRay ray;
  float max_distance = 0.0f;
  bool enable_inside_hit = false;
};

struct PyRaycastResult {
  std::uint64_t collider_index = 0;
  float distance = 0.0f;
  Eigen::Vector3f normal = Eigen::Vector3f::Zero();
};

/// `v / |v|` with |v| = sqrt((x·x + y·y) + z·z) in single precision; a zero or
/// non-finite length gives non-finite components.
Eigen::Vector3f normalized(const Eigen::Vector3f& v);

/// Adds `Ray`, `RaycastInfo` and `RaycastResult`.
void add_ray_classes(pybind11::module_& module);

}  // namespace tarvensim_python::low::raycast
