#include "tarvensim_core/math.hpp"

#include <cmath>

#include <Eigen/Geometry>

namespace tarvensim_core::math {

namespace {

constexpr float kPi = 3.1415927f;

/// u = normalise(n × t) with the reference axis t least aligned with n among x and y.
Eigen::Vector3f first_in_plane_axis(const Eigen::Vector3f& n) {
  const Eigen::Vector3f t = std::abs(n.x()) < 0.9f ? Eigen::Vector3f::UnitX() : Eigen::Vector3f::UnitY();
  const Eigen::Vector3f c = n.cross(t);
  return c / c.norm();
}

}  // namespace

std::pair<Eigen::Vector3f, Eigen::Vector3f> generate_orthogonal_unit_vectors(const Eigen::Vector3f& n) {
  const Eigen::Vector3f u = first_in_plane_axis(n);
  return {u, n.cross(u)};
}

void generate_plannar_symmetric_unit_vectors(const Eigen::Vector3f& n, std::size_t count,
                                             std::vector<Eigen::Vector3f>& out) {
  out.clear();
  if (count == 0) return;
  const Eigen::Vector3f u = first_in_plane_axis(n);
  out.assign(count, u);
  const Eigen::Vector3f n_cross_u = n.cross(u);
  const float n_dot_u = n.dot(u);
  const float step = kPi / static_cast<float>(count);
  for (std::size_t k = 1; k < count; ++k) {
    const float theta = static_cast<float>(k) * step;
    const float c = std::cos(theta), s = std::sin(theta);
    out[k] = u * c + n_cross_u * s + n * (n_dot_u * (1.0f - c));
  }
}

}  // namespace tarvensim_core::math
