/*
 * Reports bad link indices and builds the rotation that turns the Y axis onto a chosen shape axis.
 */
#include <cmath>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/low/detect/collision_stage.hpp"

namespace tarvensim_collision::low::detect {

void invalid_link_index(std::uint64_t link, std::uint64_t count) {
  tarven_utils::fault(fmt::format("invalid link index {} ({})", link, count));
}

Eigen::Quaternionf axis_fix_rotation(std::uint64_t shape_axis) {
  const Eigen::Vector3f e = Eigen::Vector3f::Unit(static_cast<Eigen::Index>(shape_axis < 3 ? shape_axis : 1));
  // Y cross e is the turning axis: shape_axis 0 gives (0, 0, -1) and 90 degrees, taking Y to X,
  // while 1 and anything above 2 give the identity.
  const Eigen::Vector3f c(e.z(), 0.0f, -e.x());
  const float length_squared = c.squaredNorm();
  if (!(length_squared > 1.4210855e-14f) || shape_axis == 1) return Eigen::Quaternionf::Identity();
  const Eigen::Vector3f axis = c / std::sqrt(length_squared);
  const float half = std::acos(e.y()) / 2.0f;
  const Eigen::Vector3f v = axis * std::sin(half);
  return Eigen::Quaternionf(std::cos(half), v.x(), v.y(), v.z());
}

}  // namespace tarvensim_collision::low::detect
