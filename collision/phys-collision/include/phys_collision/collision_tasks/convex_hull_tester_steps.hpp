#pragma once

// Steps shared by the testers of shape pairs with a convex hull as shape B (and the
// hull-plane tester): hull lookup, the hull's stored frame, the pose of A in it, the
// initial search direction, the size estimate, the single refined contact, and the
// clipping of a line against the prism of a hull face.
//
// A hull's vertices live in its stored frame, the shape frame moved by minus the
// hull's shift: shape-frame point = stored-frame point + shift. Everything a tester
// computes for a lane is in B's stored frame until it writes the manifold.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include <Eigen/Core>

#include "phys_collision/collision_tasks/common.hpp"
#include "phys_collision/collision_tasks/tootbird.hpp"
#include "phys_collision/collision_tasks/traits/pair_test_context.hpp"
#include "phys_collision/convex_contact_manifold/convex4_contact_manifold_wide.hpp"
#include "phys_collision/shapes/container.hpp"
#include "phys_collision/shapes/convex_hull.hpp"
#include "phys_collision/shapes/convex_hull_wide.hpp"
#include "phys_collision/wide/f32x4.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::collision_tasks::convex_hull_tester_steps {

using shapes::convex_hull::ConvexHull;
using shapes::convex_hull::FaceVertexIndex;

/// The call's container; its absence faults with `message`.
const shapes::container::ShapeContainer& require_container(const shapes::container::ShapeContainer* container,
                                                           const char* message);

/// The hull of `id`; no hull set, or an id whose slot is out of range, empty or of
/// another generation, faults with `message`.
const ConvexHull& find_hull(const shapes::container::ShapeContainer& container, shapes::ShapeId id,
                            const char* message);

/// The position of face entry (bundle, lane) in the hull's stored frame; a lane above
/// 3 or a bundle beyond the vertices is an index fault.
Eigen::Vector3f face_vertex(const ConvexHull& hull, FaceVertexIndex entry);

/// The vertex's index in the hull's vertex list, lane + 4·bundle (its feature id).
inline std::uint32_t vertex_id(FaceVertexIndex entry) { return entry.lane + 4u * entry.bundle; }

/// The vertices of face `face` (an index fault past the face list); an empty face
/// faults with `empty_message`.
std::span<const FaceVertexIndex> face_entries(const ConvexHull& hull, std::uint32_t face, const char* empty_message);

/// A length of the hull's size, to scale tolerances:
///   s = (|u.x − c.x| + |u.y − c.y| + |u.z − c.z|)·0.33333334
/// with u the first vertex and c the centre (an index fault without vertices).
float size_estimate(const ConvexHull& hull);

/// s of each active lane's hull, 0 in the other lanes; lookups fault with `message`.
wide::F32x4 size_estimates(const shapes::ConvexHullWide& hulls, const shapes::container::ShapeContainer& container,
                           wide::M32x4 active, const char* message);

/// Shape A placed in the stored frame of hull B, lane by lane.
struct HullFrame {
  /// R_B, the rotation of orientation_b.
  common::Mat3x4 rotation_b;
  /// B's hull shift (zero past the pair count).
  wide::Vec3x4 shift;
  /// A's centre: −R_Bᵀ·offset_b − shift.
  wide::Vec3x4 position_a;
  /// (position_a − c_B)/|…| when that length exceeds 1e-8, else (1, 0, 0).
  wide::Vec3x4 initial_normal;
  /// Lanes below the pair count.
  wide::M32x4 active;
  /// B's size estimate in active lanes.
  wide::F32x4 size_b;
};

/// The frame of a call whose shape B is `hulls`; size lookups fault with `size_message`.
HullFrame hull_frame(const shapes::ConvexHullWide& hulls, const traits::PairTestContext& context,
                     const shapes::container::ShapeContainer& container, const char* size_message);

/// The refiner's settings: active lanes refined, a lane whose depth falls to −margin
/// finished as separated, 25 iterations at most.
tootbird::TootbirdConfig refiner_config(wide::M32x4 active, wide::F32x4 margin, wide::F32x4 convergence_threshold,
                                        const shapes::container::ShapeContainer& container, bool damped_step,
                                        const std::optional<tootbird::StallCheck>& stall_check = std::nullopt);

/// The refined single contact: B's witness point moved onto A's surface,
///   offset_b + R_B·(shift + w) − depth·N,   N = R_B·n.
wide::Vec3x4 refined_contact_offset(const HullFrame& frame, const tootbird::TootbirdResult& refined,
                                    const wide::Vec3x4& world_normal, const wide::Vec3x4& offset_b);

/// In the lanes of `lanes`: slot 0 becomes the refined single contact (feature id 0,
/// present when depth ≥ −margin) and slots 1 … slots − 1 are cleared.
void write_single_contact(convex_contact_manifold::Convex4ContactManifoldWide& manifold, wide::M32x4 lanes,
                          const wide::Vec3x4& offset, wide::F32x4 depth, wide::F32x4 margin, std::size_t slots);

/// The orthonormal tangents (t1, t2) of a unit normal n, branch-free:
///   σ = 1 when n.z ≥ 0 else −1, a = −1/(σ + n.z), b = n.x·n.y·a,
///   t1 = (1 + σ·n.x²·a, σ·b, −σ·n.x), t2 = (b, σ + n.y²·a, −n.y).
std::pair<Eigen::Vector3f, Eigen::Vector3f> orthonormal_tangents(const Eigen::Vector3f& n);

/// The parameter range of the line point + t·direction inside the prism that a hull
/// face sweeps along `normal`, as unreduced fractions [num_min/den_min,
/// num_max/den_max] so that nothing is divided. Every face edge (from v_prev to v,
/// the first from the last vertex) bounds it by its side plane m = (v − v_prev) × n:
/// with R = direction·m and S = (v_prev − point)·m the line is inside for t·R ≤ S.
/// Edges with R² ≤ 1e-5·|e|² (the line parallel to the side plane) are skipped;
/// below R² < 3e-4·|e|² the bound is blended towards ±half_length,
///   S ← w·S + (1 − w)·half_length·|R|,  w = clamp((R²/|e|² − 1e-5)·3448.2756, 0, 1).
/// R < 0 raises the entering bound, R > 0 lowers the leaving bound. With no edge of
/// a kind its bound stays (3.4028235e38, −1) or (3.4028235e38, 1), that is ∓∞ after
/// clamping. Direction, point and normal are in the hull's stored frame.
struct SegmentRange {
  float num_min = 3.4028235e38f;
  float den_min = -1.0f;
  float num_max = 3.4028235e38f;
  float den_max = 1.0f;
};
SegmentRange select_range_on_segment_vs_hull_face(const Eigen::Vector3f& direction, const Eigen::Vector3f& point,
                                                  const Eigen::Vector3f& normal, const ConvexHull& hull,
                                                  std::span<const FaceVertexIndex> face_entries, float half_length);

}  // namespace phys_collision::collision_tasks::convex_hull_tester_steps
