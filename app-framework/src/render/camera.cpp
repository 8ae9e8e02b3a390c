#include "app_framework/render/camera.hpp"

#include <cmath>

namespace app_framework::render {

Eigen::Matrix4f Projection::clip_from_view(float width, float height) const {
  Eigen::Matrix4f m = Eigen::Matrix4f::Zero();
  if (const auto* p = std::get_if<PerspectiveProjection>(&kind)) {
    // f = 1/tan(fov/2); reversed infinite depth: z_clip/w_clip = near / −z, 1 at the
    // near plane falling towards 0 at infinity (far bounds culling only).
    const float f = 1.0f / std::tan(p->fov / 2);
    const float aspect = width / height;
    m(0, 0) = f / aspect;
    m(1, 1) = f;
    m(2, 3) = p->near;
    m(3, 2) = -1.0f;
  } else {
    // Visible area: width·scale by height·scale; reversed depth z_clip = (z + far) / (far − near):
    // 1 at the near plane, 0 at the far one.
    const auto& o = std::get<OrthographicProjection>(kind);
    m(0, 0) = 2.0f / (width * o.scale);
    m(1, 1) = 2.0f / (height * o.scale);
    m(2, 2) = 1.0f / (o.far - o.near);
    m(2, 3) = o.far / (o.far - o.near);
    m(3, 3) = 1.0f;
  }
  return m;
}

}  // namespace app_framework::render
