#pragma once

#include <span>

#include "phys_collision/concave_manifold/concave_manifold.hpp"

namespace phys_collision::concave_manifold {

/// Reduces the contacts collected for one pair to at most `limit` (at most MAX_CONTACTS).
///
/// The first contact is the deepest, near-ties broken towards the patch's rim (a gain
/// of (2e-4 / maxDist)·|q − C|², C the centre of the contacts' bounds) and then towards a
/// fixed direction, so that the choice is stable; each further contact is the candidate whose weakest
/// distinction from the contacts chosen so far is strongest, a contact being
/// distinct from another where it lies apart from it or faces another way:
///   distinct = max(distTerm, normalTerm),  weight = (1 + (400/maxDist)·depth)·distinct
/// (terms as in the source; the second contact, the farthest from the first, is
/// chosen by `distinct` alone). Candidates that add nothing new (same point and normal
/// as a chosen contact) are dropped. Contacts of one plane thus keep the corners of
/// their patch. No contact in, no contact out.
ConcaveManifold reduce_contacts(std::span<const ConcaveContact> contacts,
                                std::size_t limit = ConcaveManifold::DEFAULT_CONTACTS);

}  // namespace phys_collision::concave_manifold
