#pragma once

// Convex hulls as closed triangle meshes with their face planes.

#include <optional>
#include <span>
#include <vector>

#include <Eigen/Core>

#include "mesh.hpp"

namespace coacd {

/// A convex hull: a closed, outward-facing triangle mesh plus the planes
/// normals[k] · x = offsets[k] of its (merged, polygonal) faces.
struct Hull {
  Mesh mesh;
  std::vector<Eigen::Vector3d> normals;
  std::vector<double> offsets;
  double volume = 0.0;
};

/// The hull of `points`; empty when they are fewer than four or flat (no volume).
std::optional<Hull> convex_hull(std::span<const Eigen::Vector3d> points);

/// Distance from a point inside `hull` to its boundary: min over faces of offset − n · x
/// (never negative; points outside give 0).
double depth_inside(const Hull& hull, const Eigen::Vector3d& point);

}  // namespace coacd
