#pragma once

#include "phys_collision/concave_manifold/concave_manifold.hpp"
#include "phys_collision/small_vector.hpp"

namespace phys_collision::concave_manifold {

/// Merges the contacts that stand for one point of the partner: two contacts whose
/// points part along the difference of their normals, p_i − p_j = c·(n_j − n_i) with
/// |c| ≤ `reach` (within |d_i − d_j| + 5 % of |p_i − p_j|), lie the same distance c
/// along their normals from one point. A capsule's axis point over a height field's
/// crease is claimed by the triangles of both faces; held twice, the crease doubled its
/// support for as long as the point stayed over it. The deeper contact stays, its
/// normal the depth-weighted mean of the two (the depths taken at least 0), so that
/// the support turns smoothly from one face to the other, and its point c along that
/// normal from the common point. Contacts of one normal are left to the reduction.
/// The order of the rest is kept.
void merge_contacts_of_one_point(SmallVector<ConcaveContact, 16>& contacts, float reach);

}  // namespace phys_collision::concave_manifold
