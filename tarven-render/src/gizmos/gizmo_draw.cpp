#include "tarven_render/gizmos/gizmo_draw.hpp"

#include <numbers>

namespace tarven_render::gizmos {

Eigen::Quaternionf upright_about_local_z(const Eigen::Quaternionf& q) {
  constexpr float c = std::numbers::sqrt2_v<float> / 2.0f;
  // Eigen's constructor takes (w, x, y, z).
  return Eigen::Quaternionf(c * (q.w() - q.x()), c * (q.w() + q.x()), c * (q.y() + q.z()), c * (q.z() - q.y()));
}

}  // namespace tarven_render::gizmos
