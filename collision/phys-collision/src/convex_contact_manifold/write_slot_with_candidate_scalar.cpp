/*
 * Lifts a candidate's planar coordinates onto its face, moves the point by the pose, and stores it
 * with depth and feature id in one lane of one manifold slot, leaving other lanes alone.
 */
#include "phys_collision/convex_contact_manifold/write_slot_with_candidate_scalar.hpp"

#include "tarven_utils/index_check.hpp"
#include "vec3_ops.hpp"

namespace phys_collision::convex_contact_manifold {

using collision_tasks::manifold_candidate_helper::CandidateScalar;
using collision_tasks::manifold_candidate_helper::ContactPose;
using collision_tasks::manifold_candidate_helper::FaceBasis;

void write_slot_with_candidate_scalar(Convex4ContactManifoldWide& manifold, const CandidateScalar& candidate,
                                      std::size_t lane, std::size_t slot, const FaceBasis& basis,
                                      const ContactPose& pose) {
  tarven_utils::checked_index(lane, 4);
  tarven_utils::checked_index(slot, 4);
  const Eigen::Vector3f p = basis.origin + candidate.x * basis.tangent_x + candidate.y * basis.tangent_y;
  const Eigen::Vector3f u = pose.rotation.vec();
  // With t = 2(u × p), p + w·t + u × t rotates p without building a matrix, provided the
  // quaternion has unit length. A quarter turn about z takes p = (1,0,0) to t = (0,1.414,0) and
  // then to (0,1,0).
  const Eigen::Vector3f t = 2.0f * detail::cross3(u, p);
  const Eigen::Vector3f rotated = p + pose.rotation.w() * t + detail::cross3(u, t);
  manifold.offsets[slot].set_lane(lane, rotated + pose.translation);
  manifold.depths[slot].set(lane, candidate.depth);
  manifold.feature_ids[slot][lane] = candidate.feature_id;
  manifold.contact_exists[slot].set(lane, true);
}

}  // namespace phys_collision::convex_contact_manifold
