#include "app_framework/render/camera.hpp"

#include <cmath>

namespace app_framework::render {

Eigen::Matrix4f Projection::clip_from_view(float width, float height) const {
  Eigen::Matrix4f m = Eigen::Matrix4f::Zero();
  if (const auto* p = std::get_if<PerspectiveProjection>(&kind)) {
    // f = 1/tan(fov/2); z_clip/w_clip maps −near → 0 and −far → 1.
    const float f = 1.0f / std::tan(p->fov / 2);
    const float aspect = width / height;
    m(0, 0) = f / aspect;
    m(1, 1) = f;
    m(2, 2) = p->far / (p->near - p->far);
    m(2, 3) = p->near * p->far / (p->near - p->far);
    m(3, 2) = -1.0f;
  } else {
    // Visible area: width·scale by height·scale; z_clip = (−z − near) / (far − near).
    const auto& o = std::get<OrthographicProjection>(kind);
    m(0, 0) = 2.0f / (width * o.scale);
    m(1, 1) = 2.0f / (height * o.scale);
    m(2, 2) = -1.0f / (o.far - o.near);
    m(2, 3) = -o.near / (o.far - o.near);
    m(3, 3) = 1.0f;
  }
  return m;
}

}  // namespace app_framework::render
