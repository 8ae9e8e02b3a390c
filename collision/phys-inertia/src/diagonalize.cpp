#include "phys_inertia/diagonalize.hpp"

#include <cmath>

namespace phys_inertia {

namespace {

constexpr int kMaxRotations = 24;
/// Off-diagonal entries this many times smaller than the diagonal gap count as zero.
constexpr float kNegligibleRatio = 4000000.0f;
/// Beyond this |w| the rotation angle is tiny and its small-angle form is used.
constexpr float kSmallAngleW = 1000.0f;

/// The axis to rotate about: the one whose off-diagonal pair (a1, a2) is largest;
/// strict comparisons, so ties go to the later axis.
int rotation_axis(const Eigen::Matrix3f& d) {
  const float d01 = std::abs(d(0, 1)), d02 = std::abs(d(0, 2)), d12 = std::abs(d(1, 2));
  if (d12 > d02 && d12 > d01) return 0;
  if (d02 > d01) return 1;
  return 2;
}

}  // namespace

std::pair<Eigen::Vector3f, Eigen::Quaternionf> Mat3Ext::diagonalize(const Eigen::Matrix3f& m) {
  Eigen::Quaternionf q = Eigen::Quaternionf::Identity();
  Eigen::Matrix3f d = m;
  for (int step = 0; step < kMaxRotations; ++step) {
    const Eigen::Matrix3f r = q.toRotationMatrix();
    d = r.transpose() * m * r;

    const int a = rotation_axis(d);
    const int a1 = (a + 1) % 3, a2 = (a + 2) % 3;
    const float off = d(a1, a2);
    const float gap = d(a1, a1) - d(a2, a2);
    if (off == 0.0f || std::abs(gap) > kNegligibleRatio * std::abs(off)) break;

    // Jacobi rotation by φ about axis a that zeroes D[a1][a2]: w = cot 2φ,
    // t = tan |φ| = 1 / (|w| + √(w² + 1)), h = cos φ = 1 / √(t² + 1); its quaternion
    // has sin φ/2 = sign(w) √((1 − h)/2) on axis a and cos φ/2 = √((1 + h)/2).
    // For tiny angles (|w| large) φ/2 ≈ 1/(4w), left unnormalised.
    const float w = gap / (2.0f * off);
    Eigen::Quaternionf step_rotation;
    if (std::abs(w) > kSmallAngleW) {
      step_rotation.w() = 1.0f;
      step_rotation.vec() = Eigen::Vector3f::Zero();
      step_rotation.vec()[a] = 1.0f / (4.0f * w);
    } else {
      const float t = 1.0f / (std::abs(w) + std::sqrt(w * w + 1.0f));
      const float h = 1.0f / std::sqrt(t * t + 1.0f);
      const float sign = std::signbit(w) ? -1.0f : 1.0f;
      step_rotation.w() = std::sqrt((1.0f + h) / 2.0f);
      step_rotation.vec() = Eigen::Vector3f::Zero();
      step_rotation.vec()[a] = sign * std::sqrt((1.0f - h) / 2.0f);
    }
    q = (q * step_rotation).normalized();
  }
  return {d.diagonal(), q};
}

}  // namespace phys_inertia
