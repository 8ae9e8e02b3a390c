#pragma once

// The triangle mesh the decomposition works on, with the helpers every stage shares.

#include <array>
#include <cstdint>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace coacd {

using Triangle = std::array<int, 3>;

/// A triangle mesh, counter-clockwise seen from outside. `cap[t]` marks triangles that
/// close a cut (they lie inside the original surface); it is empty or one flag per triangle.
struct Mesh {
  std::vector<Eigen::Vector3d> vertices;
  std::vector<Triangle> triangles;
  std::vector<std::uint8_t> cap;
};

struct Box {
  Eigen::Vector3d lo;
  Eigen::Vector3d hi;
  double diagonal() const { return (hi - lo).norm(); }
};

/// Axis-aligned bounds of `points` (which must not be empty).
Box bounds(const std::vector<Eigen::Vector3d>& points);

/// Signed volume enclosed by a closed mesh: sum over triangles of a · (b × c) / 6.
double signed_volume(const Mesh& mesh);

/// Twice the area of triangle `t`, as a vector along its normal.
Eigen::Vector3d area_vector(const Mesh& mesh, const Triangle& t);

/// Whether every edge is used exactly twice, once in each direction, and no triangle
/// repeats a vertex: the mesh is a closed oriented 2-manifold.
bool is_closed_manifold(const Mesh& mesh);

/// Drops triangles of (near) zero area and the vertices no triangle uses.
Mesh cleaned(const Mesh& mesh, double min_double_area);

/// The two meshes side by side (indices of `b` shifted), cap flags kept.
Mesh concatenated(const Mesh& a, const Mesh& b);

}  // namespace coacd
