#pragma once

#include "phys_geom/aabb3.hpp"
#include "tarvensim_sdf_cooking/bvh/triangle_data.hpp"

namespace tarvensim_sdf_cooking::bvh {

/// Whether the closed triangle and the closed box intersect, by separating axes: the
/// three box face normals, the nine products of a box axis with a triangle edge and the
/// triangle normal. Touching counts as overlap. Axes shorter than 1e-7 are skipped, and
/// a triangle without a usable normal that no other axis separates counts as overlapping.
bool triangle_aabb_overlaps(const Triangle& triangle, const phys_geom::aabb3::Aabb3& box);

}  // namespace tarvensim_sdf_cooking::bvh
