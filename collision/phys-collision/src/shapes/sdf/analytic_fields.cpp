#include "phys_collision/shapes/sdf/analytic_fields.hpp"

#include <algorithm>
#include <cmath>
#include <expected>

#include "tarven_utils/float_ops.hpp"
#include "tiny_squared.hpp"

namespace phys_collision::shapes::sdf {
namespace {

using Eigen::Vector3f;

using tolerances::kTinySquared;

/// The checks shared by every analytic field: a finite point inside the (closed) domain.
std::expected<void, SdfSampleError> check_point(const Aabb3& domain, const Vector3f& p) {
  if (!p.allFinite()) return std::unexpected(SdfSampleError::Invalid);
  for (int i = 0; i < 3; ++i) {
    if (!(p[i] >= domain.min[i] && p[i] <= domain.max[i])) return std::unexpected(SdfSampleError::OutsideDomain);
  }
  return {};
}

float sign_of(float value) { return value < 0.0f ? -1.0f : 1.0f; }

SdfSampleResult finite_or_degenerate(float distance, const Vector3f& gradient) {
  if (!gradient.allFinite()) return std::unexpected(SdfSampleError::DegenerateGradient);
  return SdfSample{distance, gradient};
}

}  // namespace

// q = |p| − h per axis, o = max(q, 0): distance = min(max(qx, qy, qz), 0) + |o|.
SdfSampleResult AnalyticCuboidField::sample(const Vector3f& p) const {
  if (auto ok = check_point(domain, p); !ok) return std::unexpected(ok.error());
  const Vector3f q = p.cwiseAbs() - half_extents;
  const Vector3f o = q.cwiseMax(0.0f);
  const float outside = o.norm();
  const float distance = std::min(std::max({q.x(), q.y(), q.z()}), 0.0f) + outside;
  Vector3f gradient = Vector3f::Zero();
  if (o.squaredNorm() > kTinySquared) {
    for (int i = 0; i < 3; ++i) gradient[i] = sign_of(p[i]) * o[i] / outside;
  } else {
    // Inside (or on the surface): the face of the largest q is the nearest one; x wins ties, then y.
    const int axis = (q.x() >= q.y() && q.x() >= q.z()) ? 0 : (q.y() >= q.z() ? 1 : 2);
    gradient[axis] = sign_of(p[axis]);
  }
  return finite_or_degenerate(distance, gradient);
}

SdfSampleResult AnalyticSphereField::sample(const Vector3f& p) const {
  if (auto ok = check_point(domain, p); !ok) return std::unexpected(ok.error());
  const float squared = p.squaredNorm();
  if (squared <= kTinySquared) return std::unexpected(SdfSampleError::DegenerateGradient);
  const float length = std::sqrt(squared);
  return finite_or_degenerate(length - radius, p / length);
}

// c = p minus its nearest point on the axis segment: distance = |c| − r, gradient c/|c|.
SdfSampleResult AnalyticCapsuleField::sample(const Vector3f& p) const {
  if (auto ok = check_point(domain, p); !ok) return std::unexpected(ok.error());
  const Vector3f c(p.x(), p.y() - tarven_utils::checked_clamp(p.y(), -half_height, half_height), p.z());
  const float squared = c.squaredNorm();
  if (squared <= kTinySquared) return std::unexpected(SdfSampleError::DegenerateGradient);
  const float length = std::sqrt(squared);
  return finite_or_degenerate(length - radius, c / length);
}

// a = ρ − r (radial excess), b = |y| − h (axial excess):
// distance = min(max(a, b), 0) + √(max(a, 0)² + max(b, 0)²).
SdfSampleResult AnalyticCylinderField::sample(const Vector3f& p) const {
  if (auto ok = check_point(domain, p); !ok) return std::unexpected(ok.error());
  const float rho_squared = p.x() * p.x() + p.z() * p.z();
  const float rho = std::sqrt(rho_squared);
  const float a = rho - radius;
  const float b = std::abs(p.y()) - half_height;
  const float s = p.y() < 0.0f ? -1.0f : 1.0f;
  const float a_out = std::max(a, 0.0f);
  const float b_out = std::max(b, 0.0f);
  const float distance = std::min(std::max(a, b), 0.0f) + std::sqrt(a_out * a_out + b_out * b_out);
  Vector3f gradient;
  if (a > 0.0f && b > 0.0f) {
    // Beyond the rim: the direction from the nearest rim point.
    if (rho_squared <= kTinySquared) return std::unexpected(SdfSampleError::DegenerateGradient);
    const Vector3f radial(p.x() / rho, 0.0f, p.z() / rho);
    gradient = (a * radial + Vector3f(0.0f, s * b, 0.0f)) / std::sqrt(a * a + b * b);
  } else if (a >= b) {
    if (rho_squared <= kTinySquared) return std::unexpected(SdfSampleError::DegenerateGradient);
    gradient = Vector3f(p.x() / rho, 0.0f, p.z() / rho);
  } else {
    gradient = Vector3f(0.0f, s, 0.0f);
  }
  return finite_or_degenerate(distance, gradient);
}

}  // namespace phys_collision::shapes::sdf
