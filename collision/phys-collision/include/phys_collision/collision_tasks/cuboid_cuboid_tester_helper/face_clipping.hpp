#pragma once

// Contact candidates from two facing cuboid faces: the edges of face B clipped by the
// side planes of face A, and face A's corners projected onto face B. Candidates are
// in face B's coordinates (x along its tangent_x, y along its tangent_y).

#include <array>
#include <cstddef>

#include "phys_collision/collision_tasks/manifold_candidate_helper/candidates.hpp"
#include "phys_collision/wide/f32x4.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::collision_tasks::cuboid_cuboid_tester_helper {

/// One chosen face per lane, relative to a common origin.
struct CuboidFace {
  wide::Vec3x4 centre;
  /// Outward unit normal.
  wide::Vec3x4 normal;
  wide::Vec3x4 tangent_x;
  wide::Vec3x4 tangent_y;
  wide::F32x4 half_x;
  wide::F32x4 half_y;
  /// Centre of the cuboid to the face centre.
  wide::F32x4 half_n;
};

/// The four corners of a face, named by the signs of their tangent coordinates.
struct FaceCorners {
  wide::Vec3x4 minus_minus;
  wide::Vec3x4 plus_minus;
  wide::Vec3x4 minus_plus;
  wide::Vec3x4 plus_plus;
};

/// centre ± tangent_x·half_x ± tangent_y·half_y
FaceCorners face_corners(const CuboidFace& face);

using FaceCandidates = manifold_candidate_helper::Candidates<8>;

/// Where vertices are projected to: the reference face, the contact normal n and the
/// list they are added to.
struct AddVertexContext {
  const CuboidFace& face;
  const wide::Vec3x4& normal;
  FaceCandidates& candidates;
};

/// Moves `vertex` along n into the face plane, v' = v − k·((v − c)·nF)·n with
/// k = inv_denominator (1/(nF·n), or 3.4028235e38 where |nF·n| ≤ 1e-10), and adds its
/// face coordinates u = (v' − c)·tx, w = (v' − c)·ty where the mask is set,
/// |u| ≤ half_x, |w| ≤ half_y and the lane holds fewer than 8 candidates.
void add_vertex(const wide::Vec3x4& vertex, const AddVertexContext& context,
                const manifold_candidate_helper::U32x4& feature_id, std::size_t pair_count,
                wide::F32x4 inv_denominator, wide::M32x4 mask);

/// The two ends of one clipped edge, in face B's coordinates.
struct EdgeEndpoints {
  manifold_candidate_helper::CandidateWide start;
  manifold_candidate_helper::CandidateWide end;
};

/// Adds, where the mask is set, the start when t_max − t_min > epsilon and
/// |t_min| < half_length (a corner of face B enters only as the end of the edge that
/// ends there), then the end when t_max ≥ t_min and |t_max| ≤ half_length.
void add_contacts_for_edge(const EdgeEndpoints& endpoints, FaceCandidates& candidates, std::size_t pair_count,
                           wide::F32x4 t_min, wide::F32x4 t_max, wide::F32x4 half_length, wide::F32x4 epsilon,
                           wide::M32x4 mask);

struct ClipContext {
  const CuboidFace& face_a;
  const CuboidFace& face_b;
  /// The contact normal.
  const wide::Vec3x4& normal;
};

struct EdgeInfo {
  /// Lanes to clip.
  wide::M32x4 mask;
  /// Size scale s: the clipped intervals shorter than 1e-5·s give only their end.
  wide::F32x4 scale;
  /// Start-point feature ids of face B's edges along +tangent_x at −half_y, along
  /// −tangent_x at +half_y, along −tangent_y at −half_x and along +tangent_y at
  /// +half_x; an end point takes its edge's id + 64.
  std::array<manifold_candidate_helper::U32x4, 4> edge_ids{};
  std::size_t pair_count = 0;
};

/// Clips the four edges of face B, travelled once around the face, by the two slabs
/// of face A's side planes extruded along n (normals ty_A × n and tx_A × n, through
/// A's corners (−,−) and (+,+)); an edge parallel to a slab (|s·direction| ≤ 1e-5) is
/// kept whole when it lies between its planes, within 1e-5·scale, and dropped
/// otherwise. Each clipped edge adds its ends with add_contacts_for_edge.
void edges_of_face_b_clip_face_a(const ClipContext& context, const FaceCorners& corners_a, const EdgeInfo& edge_info,
                                 FaceCandidates& candidates);

}  // namespace phys_collision::collision_tasks::cuboid_cuboid_tester_helper
