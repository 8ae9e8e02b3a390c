#include "phys_collision/collision_tasks/convex_hull_infinite_plane_tester.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include <Eigen/Geometry>

#include "phys_collision/collision_tasks/convex_hull_tester_steps.hpp"
#include "phys_collision/collision_tasks/manifold_candidate_helper/candidate_scalars_reducer.hpp"
#include "phys_collision/convex_contact_manifold/write_slot_with_candidate_scalar.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;
using Eigen::Quaternionf;
using Eigen::Vector3f;
using manifold_candidate_helper::CandidateScalar;
using manifold_candidate_helper::CandidateScalarsReducer;
using manifold_candidate_helper::FaceBasis;
using shapes::convex_hull::ConvexHull;
namespace steps = convex_hull_tester_steps;

namespace {

/// q/|q| when |q|² > 0 and 1/|q| is finite, else the identity.
Quaternionf renormalized(const Quaternionf& q) {
  const float length2 = q.x() * q.x() + q.y() * q.y() + q.z() * q.z() + q.w() * q.w();
  const float inverse = 1.0f / std::sqrt(length2);
  if (!(length2 > 0.0f) || !std::isfinite(inverse)) return Quaternionf::Identity();
  return Quaternionf(q.w() * inverse, q.x() * inverse, q.y() * inverse, q.z() * inverse);
}

/// Lengths of a hull's own size ∛V for its facets on a plane (the size estimate follows
/// the first vertex, and is 2–7 times smaller than ∛V on real link meshes).
///
/// A rounded hull touches with one small facet. Where the hull's centre of mass lies over
/// the facet (within PLANE_SUPPORT_FRACTION·∛V of its points' mean), the facet is the
/// support polygon of a body resting on it, a ball on its facet, and its corners stay as
/// every pair's do. Elsewhere (a finger lying across its facet, its weight shared with
/// its joint) the corners, a millimetre or two apart, push up at nearly one place: a
/// patch within PLANE_PATCH_FRACTION·∛V of its mean is one contact at that mean, and
/// other points merge within PLANE_MERGE_FRACTION·∛V, while a foot's sole keeps its
/// corners and a lying link the ends of its edge.
constexpr float PLANE_SUPPORT_FRACTION = 0.2f;
constexpr float PLANE_PATCH_FRACTION = 0.1f;
constexpr float PLANE_MERGE_FRACTION = 0.06f;

/// Sets the reducer's patch radius and merge distance for the face points of `hull`
/// now in its candidates, `centre` being the hull's centre of mass in the plane's frame.
void set_facet_rules(CandidateScalarsReducer& reducer, const ConvexHull& hull, const Vector3f& centre) {
  float x = 0.0f;
  float z = 0.0f;
  for (const CandidateScalar& c : reducer.candidates) {
    x += c.x;
    z += c.y;
  }
  const float inverse = 1.0f / static_cast<float>(reducer.candidates.size());
  const float dx = centre.x() - x * inverse;
  const float dz = centre.z() - z * inverse;
  const float length = std::cbrt(hull.volume());
  const float support = PLANE_SUPPORT_FRACTION * length;
  // A flat hull has no length of its own: its points merge as every pair's do.
  const bool beside_the_centre = length > 0.0f && dx * dx + dz * dz >= support * support;
  reducer.patch_radius = beside_the_centre ? PLANE_PATCH_FRACTION * length : 0.0f;
  reducer.merge_distance = beside_the_centre ? std::optional(PLANE_MERGE_FRACTION * length) : std::nullopt;
}

}  // namespace

void PairWideTest<shapes::ConvexHullWide, shapes::InfinitePlaneWide>::test(
    const shapes::ConvexHullWide& a, const shapes::InfinitePlaneWide&, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const auto& container =
      steps::require_container(context.shape_container, "ShapeContainer is required for ConvexHullWide");
  const Vec3x4 shift = a.get_convexhull_shift_wide(&container, context.pair_count);

  CandidateScalarsReducer reducer{{}, manifold, 0, {}};
  const FaceBasis plane_basis{Vector3f::Zero(), Vector3f::UnitX(), Vector3f::UnitZ()};
  for (std::size_t lane = 0; lane < std::min<std::size_t>(context.pair_count, 4); ++lane) {
    const float margin = context.speculative_margin[lane];
    const Quaternionf q_a = context.orientation_a.lane(lane);
    const Quaternionf q_b = context.orientation_b.lane(lane);
    const Vector3f offset_b = context.offset_b.lane(lane);
    const Quaternionf q_rel = renormalized(q_b.conjugate() * q_a);
    const Vector3f t_rel = q_b.conjugate() * (q_a * shift.lane(lane) - offset_b);
    const auto in_plane = [&](const Vector3f& v) -> Vector3f { return q_rel * v + t_rel; };
    const auto& hull = steps::find_hull(container, a.ids[lane], "invalid shape id");

    const Vector3f down = q_a.conjugate() * (q_b * Vector3f(0.0f, -1.0f, 0.0f));
    const Vector3f support = hull.support_point_local_narrow(down).second;
    const Vector3f deepest = in_plane(support);
    if (deepest.y() > margin) continue;

    const float size = steps::size_estimate(hull);
    const auto [face, f_n] = hull.pick_representative_face(down, support, 1e-3f * size);
    const Vector3f face_normal = q_rel * f_n;
    reducer.lane = lane;
    reducer.pose = {q_b, offset_b};
    if (std::fabs(face_normal.y()) <= 0.1f) {
      // A knife edge or tip on the plane: the deepest point alone, written at its foot
      // on the plane so that the move below carries it down to the point itself.
      const CandidateScalar single{deepest.x(), deepest.z(), 0, -deepest.y()};
      convex_contact_manifold::write_slot_with_candidate_scalar(manifold, single, lane, 0, plane_basis, reducer.pose);
      continue;
    }

    auto& candidates = reducer.candidates;
    candidates.clear();
    for (const auto entry : hull.face_vertices(face)) {
      const Vector3f p = in_plane(steps::face_vertex(hull, entry));
      if (p.y() <= margin) {
        candidates.push_back({p.x(), p.z(), static_cast<std::uint32_t>(candidates.size()), 0.0f});
      }
    }
    if (candidates.empty()) continue;
    set_facet_rules(reducer, hull, in_plane(hull.center_of_mass()));
    reducer.reduce(face_normal / face_normal.y(), deepest, plane_basis, size, -margin);
  }

  const Vec3x4 normal = common::Mat3x4::rounded_y_axis(context.orientation_b, context.pair_count);
  manifold.normal = normal;
  for (std::size_t slot = 0; slot < 4; ++slot)
    manifold.offsets[slot] = manifold.offsets[slot] - normal * manifold.depths[slot];
}

}  // namespace phys_collision::collision_tasks::traits
