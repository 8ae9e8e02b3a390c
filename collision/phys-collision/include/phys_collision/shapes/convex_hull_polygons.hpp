#pragma once

// Hulls whose faces are convex polygons rather than triangles: a face keeps all its
// vertices, so that face clipping against it sees the whole face (a box face is one
// quad, not two triangles).

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include <Eigen/Core>

#include "phys_collision/shapes/convex_hull.hpp"

namespace phys_collision::shapes::convex_hull {

/// The vector area of face `face` (vertex indices in order around it),
///
///   N = Σ_{j=1}^{m−2} (p_j − p_0) × (p_{j+1} − p_0),
///
/// or absent when it is too small to give the face a direction: |N| ≤ 2⁻²³ · P², P the
/// face's perimeter. The bound is relative to the face's own size, so the small faces
/// of a hull measured in metres keep their planes while a face whose corners are
/// collinear up to rounding has none.
std::optional<Eigen::Vector3f> face_vector_area(std::span<const Eigen::Vector3f> vertices,
                                                std::span<const std::uint32_t> face);

/// Builds a hull from a closed convex polyhedron. Face k lists the vertex indices
/// indices[face_starts[k] … face_starts[k + 1]) (the last face runs to the end of
/// `indices`) in order around the face, either way round: a face whose vector area
///
///   N = Σ_{j=1}^{m−2} (p_j − p_0) × (p_{j+1} − p_0)
///
/// points towards the vertex mean c (N·(f − c) < 0, f the face's vertex mean) is
/// stored reversed, so every stored face runs counter-clockwise seen from outside.
/// A face keeps the plane (f, N/|N|, N/|N|·f) and its vertex list. Volume, surface
/// area and centre of mass come from the fan triangles (p_0, p_j, p_{j+1}) of the
/// stored faces, as for triangle meshes; state `VolumeTooSmall` (centre c) when the
/// volume is at most 2⁻²³, `Success` otherwise. No shift.
///
/// Absent when there are fewer than 4 vertices or 4 faces, more vertices than 16-bit
/// bundle indices address (4 · 65536), face starts that do not increase from 0 or
/// leave a face with fewer than 3 vertices, an index out of range, or a face without a
/// direction (`face_vector_area` absent).
std::optional<std::pair<ConvexHull, ConvexHullConstructState>> build_hull_from_convex_polygons(
    std::span<const Eigen::Vector3f> vertices, std::span<const std::uint32_t> face_starts,
    std::span<const std::uint32_t> indices);

}  // namespace phys_collision::shapes::convex_hull
