#pragma once

#include <array>

#include <Eigen/Geometry>

namespace tarvensim_python::render_app {

/// The rotation (x, y, z, w) divided by its length (x² + y² + z² + w²)^½; a zero
/// rotation has no direction and is refused with ValueError "quaternion must be
/// non-zero".
Eigen::Quaternionf unit_rotation(const std::array<float, 4>& q);

}  // namespace tarvensim_python::render_app
