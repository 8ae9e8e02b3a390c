#pragma once

#include <Eigen/Core>

#include "tarvensim_sdf_cooking/bvh/sdf_build_bvh.hpp"

namespace tarvensim_sdf_cooking::bvh {

/// Distance from `point` to the nearest triangle of `bvh`: negative inside the mesh,
/// positive outside, exactly 0 within 1e-7 of the surface. Inside and outside come
/// from the parity of the crossings of one ray from `point` along the fixed parity
/// direction, so the sign is meaningful for a closed mesh; a point outside the
/// triangles' bounding box is outside whatever the mesh.
float signed_distance_to_mesh(const Eigen::Vector3f& point, const SdfBuildBvh& bvh);

/// Squared distance from `point` to the nearest triangle of `bvh` (nearest-first
/// traversal, pruned by the best distance found so far).
float nearest_squared_distance(const Eigen::Vector3f& point, const SdfBuildBvh& bvh);

/// Number of triangles of `bvh` crossed by the ray from `point` along the fixed parity
/// direction (hits closer than 2^-23 along the ray and triangles parallel to the ray
/// are not counted; hits on an edge count for every triangle sharing it).
std::size_t parity_ray_crossings(const Eigen::Vector3f& point, const SdfBuildBvh& bvh);

}  // namespace tarvensim_sdf_cooking::bvh
