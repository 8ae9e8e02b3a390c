#pragma once

#include "mesh.hpp"

namespace coacd {

/// A closed, outward-facing manifold version of `mesh`: the mesh is turned into a level-set
/// volume with voxels of (bounding-box diagonal / resolution) and its zero surface is
/// extracted again (quads split into two triangles). Empty when no surface comes back.
Mesh remesh_manifold(const Mesh& mesh, int resolution);

}  // namespace coacd
