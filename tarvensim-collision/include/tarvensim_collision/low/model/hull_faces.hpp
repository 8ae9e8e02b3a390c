#pragma once

// The faces of a cooked convex hull as closed convex polygons, taken from the hull
// builder's own half-edge mesh rather than regrouped from the cooked triangles.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <Eigen/Core>

namespace tarvensim_collision::low::model {

/// A convex hull as polygon faces over its vertex list.
struct HullPolygons {
  std::vector<Eigen::Vector3f> vertices;
  /// Face f holds indices [face_starts[f], face_starts[f + 1]) (the last up to the end).
  std::vector<std::uint32_t> face_starts;
  std::vector<std::uint32_t> indices;
};

/// The faces of the convex hull of `vertices`, counter-clockwise seen from outside,
/// over the vertices that lie on some face, in their given order. The others are left
/// out: points inside the hull, and the rare point quickhull drops when a merge moves
/// the face it was above (it then lies outside by at most the merge's slack), so that
/// every vertex of the result is a corner of the faces.
///
/// Quickhull grows the hull in double precision, at unit size, and merges coplanar
/// neighbours into one face, so a box gives 6 quadrilaterals and a face resting on a
/// plane touches it at all its corners. Its half-edge mesh is closed: every edge
/// borders exactly two faces. A face too thin to have a direction (`face_vector_area`
/// finds none) is joined to the neighbour across its longest edge that shares no
/// other corner with it, which keeps the faces closed; such a face is a sliver, so
/// the neighbour stays planar and convex up to the sliver's width.
///
/// Absent when quickhull finds no hull: the vertices span no volume (fewer than four,
/// or all in one plane), or its growth fails.
std::optional<HullPolygons> hull_faces(std::span<const Eigen::Vector3f> vertices);

}  // namespace tarvensim_collision::low::model
