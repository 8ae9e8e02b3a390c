#include "app_framework/render/frustum.hpp"

#include <cmath>

namespace app_framework::render {

Frustum Frustum::from_clip_from_world(const Eigen::Matrix4f& m, const Eigen::Vector3f& eye,
                                      const Eigen::Vector3f& forward, float far) {
  const Eigen::Vector4f r0 = m.row(0), r1 = m.row(1), r2 = m.row(2), r3 = m.row(3);
  Frustum f{{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 - r2, Eigen::Vector4f::Zero()}};
  for (int i = 0; i < 5; ++i) f.planes[i] /= f.planes[i].head<3>().norm();
  const Eigen::Vector3f n = -forward.normalized();
  f.planes[5] << n, far - n.dot(eye);
  return f;
}

bool Frustum::intersects_obb(const Eigen::Vector3f& local_center, const Eigen::Vector3f& h,
                             const Eigen::Affine3f& world_from_local) const {
  const Eigen::Vector3f center = world_from_local * local_center;
  const Eigen::Matrix3f axes = world_from_local.linear();
  for (const Eigen::Vector4f& p : planes) {
    const Eigen::Vector3f n = p.head<3>();
    const float r = std::abs(n.dot(axes.col(0))) * h.x() +
                    std::abs(n.dot(axes.col(1))) * h.y() +
                    std::abs(n.dot(axes.col(2))) * h.z();
    if (n.dot(center) + p.w() < -r) return false;
  }
  return true;
}

}  // namespace app_framework::render
