#include "phys_inertia/mass_properties.hpp"

#include <cmath>

#include "phys_inertia/diagonalize.hpp"
#include "phys_inertia/inertia_tensor_transformer.hpp"
#include "point_mass_tensor.hpp"

namespace phys_inertia {

namespace {

/// A centre of mass is reported when some component reaches this magnitude.
constexpr float kMeshOffsetThreshold = 1e-5f;
constexpr float kCompoundOffsetThreshold = 1e-6f;

bool has_offset(const Eigen::Vector3f& c, float threshold) {
  return std::abs(c.x()) >= threshold || std::abs(c.y()) >= threshold || std::abs(c.z()) >= threshold;
}

Inertia all_zero() {
  Inertia out;
  out.principal_moments = Eigen::Vector3f::Zero();
  return out;
}

/// Principal form of a tensor about the centre of mass c: moments and the axes when
/// they are turned noticeably, c when it is off the origin by `offset_threshold`.
Inertia principal_form(const Eigen::Matrix3f& tensor, const Eigen::Vector3f& c, float offset_threshold) {
  const auto [moments, axes] = Mat3Ext::diagonalize(tensor);
  Inertia out;
  out.principal_moments = moments;
  if (is_reported_rotation(axes)) out.principal_axes = axes;
  if (has_offset(c, offset_threshold)) out.center_of_mass = c;
  return out;
}

}  // namespace

Eigen::Matrix3f tetrahedron(const Eigen::Vector3f& p0, const Eigen::Vector3f& p1, const Eigen::Vector3f& p2,
                            const Eigen::Vector3f& p3) {
  const Eigen::Vector3f p[4] = {p0, p1, p2, p3};
  // S(a, b) = (1/20) Σᵢ Σⱼ aᵢ bⱼ (1 + δᵢⱼ) for coordinates a, b ∈ {x, y, z}.
  Eigen::Matrix3f s = Eigen::Matrix3f::Zero();
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      float sum = 0.0f;
      for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) sum += p[i][a] * p[j][b] * (i == j ? 2.0f : 1.0f);
      }
      s(a, b) = sum / 20.0f;
    }
  }
  Eigen::Matrix3f t;
  t << s(1, 1) + s(2, 2), -s(0, 1), -s(0, 2),
       -s(0, 1), s(0, 0) + s(2, 2), -s(1, 2),
       -s(0, 2), -s(1, 2), s(0, 0) + s(1, 1);
  return t;
}

Inertia mesh(std::span<const Triangle> triangles) {
  // Signed tetrahedra (origin, a, b, c): parts outside the solid cancel, so the
  // solid need not contain the origin.
  float volume = 0.0f;
  Eigen::Vector3f first_moment = Eigen::Vector3f::Zero();
  Eigen::Matrix3f weighted_tensor = Eigen::Matrix3f::Zero();
  const Eigen::Vector3f origin = Eigen::Vector3f::Zero();
  for (const Triangle& tri : triangles) {
    const auto& [a, b, c] = tri;
    const float v = a.dot(b.cross(c)) / 6.0f;
    volume += v;
    first_moment += v * (a + b + c) / 4.0f;
    weighted_tensor += v * tetrahedron(origin, a, b, c);
  }
  if (volume == 0.0f) return all_zero();

  // Dividing by the signed total makes an inside-out mesh give the same result.
  const Eigen::Vector3f center = first_moment / volume;
  Eigen::Matrix3f tensor = weighted_tensor / volume;
  if (center != Eigen::Vector3f::Zero()) tensor -= point_mass_tensor(center);
  return principal_form(tensor, center, kMeshOffsetThreshold);
}

std::pair<Inertia, float> compound(std::span<const CompoundPart> parts, bool zero_mass_aborts) {
  InertiaTensorTransformer total;
  for (const CompoundPart& part : parts) {
    if (part.mass == 0.0f) {
      if (zero_mass_aborts) return {all_zero(), 0.0f};
      continue;
    }
    Eigen::Matrix3f d = (part.principal_moments / part.reference_mass * part.mass).asDiagonal();
    if (part.principal_axes) {
      const Eigen::Matrix3f r = part.principal_axes->toRotationMatrix();
      d = r * d * r.transpose();
    }
    InertiaTensorTransformer body;
    body.mass = part.mass;
    body.center_of_mass = part.center_of_mass;
    body.tensor = d;
    if (part.center_of_mass != Eigen::Vector3f::Zero()) body.tensor += part.mass * point_mass_tensor(part.center_of_mass);
    body.transform(part.pose);
    total.add(body);
  }

  if (parts.empty()) {
    Inertia out;
    out.principal_moments = Eigen::Vector3f::Constant(0.1f);
    return {out, 1.0f};
  }

  Eigen::Matrix3f tensor = total.tensor;
  if (total.center_of_mass != Eigen::Vector3f::Zero()) tensor -= total.mass * point_mass_tensor(total.center_of_mass);
  Inertia out = principal_form(tensor, total.center_of_mass, kCompoundOffsetThreshold);
  out.principal_moments /= total.mass;
  return {out, total.mass};
}

}  // namespace phys_inertia
