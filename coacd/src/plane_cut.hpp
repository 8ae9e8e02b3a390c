#pragma once

// Cutting a closed mesh by a plane into two closed meshes.

#include <optional>

#include <Eigen/Core>

#include "mesh.hpp"

namespace coacd {

/// The plane normal · x = offset (normal of unit length).
struct Plane {
  Eigen::Vector3d normal;
  double offset = 0.0;
};

/// The two sides of a cut: `below` where normal · x < offset, `above` the rest.
struct CutResult {
  Mesh below;
  Mesh above;
};

/// Splits `mesh` by `plane` and closes each side with a cap in the plane (its triangles
/// flagged as cap). A plane through a vertex is first moved by a tiny step so that no
/// vertex lies on it. Empty when one side would have no triangles.
std::optional<CutResult> cut_mesh(const Mesh& mesh, Plane plane);

}  // namespace coacd
