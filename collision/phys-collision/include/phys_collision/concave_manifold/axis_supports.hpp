#pragma once

#include "phys_collision/concave_manifold/concave_manifold.hpp"
#include "phys_collision/small_vector.hpp"

namespace phys_collision::concave_manifold {

/// Keeps, of the contacts of a partner lying along a line (a capsule's axis, its
/// contacts standing at most `reach` from it), those that bear it: the vertices of the
/// upper hull of depth over place along the line, each deeper than the chord of its
/// neighbours by more than 1e-5 of the line's length. Along a straight axis the depth
/// is linear over each face and bends where the axis passes to the next; where it
/// bends down (in a hollow, at every crease) the point lies below the chord of the
/// points on either side, and the rigid line rests on those. Kept, such points took
/// the picks from the ends, and one where the axis crosses a crease at a grazing angle
/// slides along it by a cell for a micrometre's drift sideways: a capsule lying in a
/// hollow rocked on the sweeping support, and one rolling across its axis was braked
/// to 2-24 % of the speed its drop allows. Contacts spanning at most `reach` stand for
/// one end of the partner, not a line, and stay. The order of the rest is kept.
void keep_axis_supports(SmallVector<ConcaveContact, 16>& contacts, float reach);

}  // namespace phys_collision::concave_manifold
