#pragma once

#include <cstdint>

namespace phys_collision::shapes {

/// Where a point lies relative to a solid shape, up to a threshold distance.
enum class PointContainment : std::uint8_t { Outside = 0, Inside = 1, OnBoundary = 2 };

}  // namespace phys_collision::shapes
