#pragma once

#include <span>

#include <Eigen/Core>

namespace qchull::algo::quick_hull {

/// The power of two s = 2^k that brings the largest side of the points' bounding box
/// into [1, 2); 1 when that side is zero or not finite. Growth has fixed absolute
/// thresholds (a face whose doubled area is at most 1e-8 gets no normal of its own),
/// so a hull of a centimetre-sized part is built from its points times s instead:
/// multiplying by a power of two is exact, and so is scaling the result back.
double unit_scale(std::span<const Eigen::Vector3d> points);

}  // namespace qchull::algo::quick_hull
