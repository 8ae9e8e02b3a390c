#pragma once

#include <span>

#include "phys_collision/concave_manifold/concave_manifold.hpp"

namespace phys_collision::concave_manifold {

/// Reduces the contacts collected for one pair to at most MAX_CONTACTS.
///
/// The first contact is the deepest, ties broken towards a fixed direction so that
/// the choice is stable; each further contact is the candidate whose weakest
/// distinction (distance and normal) from the contacts chosen so far is strongest.
/// Candidates that add nothing new (same point and normal as a chosen contact) are
/// dropped. No contact in, no contact out.
ConcaveManifold reduce_contacts(std::span<const ConcaveContact> contacts);

}  // namespace phys_collision::concave_manifold
