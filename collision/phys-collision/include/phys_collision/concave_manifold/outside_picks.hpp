#pragma once

#include <cstddef>
#include <span>

#include "phys_collision/concave_manifold/concave_manifold.hpp"

namespace phys_collision::concave_manifold {

/// Whether, on ground that is not one plane under the body (the contacts' depths are no
/// affine function of place within 1 % of the deepest), a penetrating contact lies
/// outside the polygon the picks span, seen along the first pick's normal, by more than
/// `tolerance`: the body would tip about the picks' rim towards that point.
bool penetrating_contact_outside_picks(std::span<const ConcaveContact> contacts,
                                       std::span<const ConcaveContact> picks, float tolerance);

}  // namespace phys_collision::concave_manifold
