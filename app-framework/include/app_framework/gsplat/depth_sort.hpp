#pragma once

// Back-to-front order of splats for one view: a stable least-significant-digit radix sort
// (four 8-bit passes) of 32-bit keys made from each splat's view-space depth.

#include <cstdint>
#include <span>
#include <vector>

#include <Eigen/Core>

namespace app_framework::gsplat {

/// The key that orders farther splats first: with d = −z_view (the distance in front of
/// the camera), the float's bits mapped so that unsigned order is float order (sign bit
/// set for non-negative values, all bits flipped for negative ones), then inverted so
/// that larger d comes first. NaN depths sort last.
std::uint32_t back_to_front_key(float view_z);

/// Indices of `positions` (world space) back to front for the world-to-view matrix
/// `view_from_world`; equal keys keep the file order.
std::vector<std::uint32_t> sort_back_to_front(std::span<const Eigen::Vector3f> positions,
                                              const Eigen::Matrix4f& view_from_world);

/// The radix sort itself: indices of `keys` in ascending key order, stable.
std::vector<std::uint32_t> radix_sort_indices(std::span<const std::uint32_t> keys);

}  // namespace app_framework::gsplat
