#pragma once

// The cooked convex hulls of a compile as run-time collision hulls with polygon faces.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "tarvensim_collision/low/model/complex_low_collision_shapes.hpp"
#include "tarvensim_mesh_cooking/convex.hpp"

namespace tarvensim_collision::low::model {

/// A convex hull as polygon faces over its vertex list.
struct HullPolygons {
  std::vector<Eigen::Vector3f> vertices;
  /// Face f holds indices [face_starts[f], face_starts[f + 1]) (the last up to the end).
  std::vector<std::uint32_t> face_starts;
  std::vector<std::uint32_t> indices;
};

/// Merges the triangles of a closed convex hull that lie in one plane (unit normals
/// within 1e-5 of each other, corners within 1e-5 × the hull's diagonal of the plane)
/// into one face: the convex outline of their corners, counter-clockwise seen from
/// outside. Triangles of (nearly) zero area are dropped. A box made of 12 triangles
/// gives 6 quadrilaterals, so a face resting on a plane touches it at its 4 corners.
HullPolygons merge_coplanar_triangles(std::span<const Eigen::Vector3f> vertices,
                                      std::span<const std::array<std::uint32_t, 3>> triangles);

/// Builds every cooked hull, in order, into the convex-hull set of `shapes` and appends
/// its shape id to `convex_hull_ids`, so cooked hull i is run-time hull i. A hull that
/// cannot be built fails with "failed to create backend convex hull: {}"; one built
/// with a state other than success is kept with the warning "backend convex hull
/// construction returned non-success state: {}".
std::expected<void, std::string> add_prepared_convex_hulls(
    ComplexLowCollisionShapes& shapes, std::span<const tarvensim_mesh_cooking::convex::ConvexHullData> hulls);

}  // namespace tarvensim_collision::low::model
