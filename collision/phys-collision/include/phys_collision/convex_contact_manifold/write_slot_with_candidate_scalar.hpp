#pragma once

#include <cstddef>

#include "phys_collision/collision_tasks/manifold_candidate_helper/candidate_scalar.hpp"
#include "phys_collision/convex_contact_manifold/convex4_contact_manifold_wide.hpp"

namespace phys_collision::convex_contact_manifold {

/// Writes contact `slot` of lane `lane` from one face candidate and marks it existing;
/// the normal is left alone.
///
///   p  = basis.origin + x·basis.tangent_x + y·basis.tangent_y
///   t  = 2·(q.xyz × p)
///   p' = p + q.w·t + q.xyz × t + pose.translation        (q = pose.rotation)
///
/// Faults with "index out of bounds: the len is 4 but the index is {}" for a lane or
/// slot above 3.
void write_slot_with_candidate_scalar(Convex4ContactManifoldWide& manifold,
                                      const collision_tasks::manifold_candidate_helper::CandidateScalar& candidate,
                                      std::size_t lane, std::size_t slot,
                                      const collision_tasks::manifold_candidate_helper::FaceBasis& basis,
                                      const collision_tasks::manifold_candidate_helper::ContactPose& pose);

}  // namespace phys_collision::convex_contact_manifold
