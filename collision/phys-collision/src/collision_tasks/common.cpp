#include "phys_collision/collision_tasks/common.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "collision_tasks/in_task/wide_rotation.hpp"
#include "tarven_utils/fault.hpp"

namespace phys_collision::collision_tasks::common {

using namespace wide;

Mat3x4 Mat3x4::from_quaternion(const QuatX4& q) {
  const in_task::RotationX4 r(q);
  return {r.col0, r.col1, r.col2};
}

namespace {

/// One lane of q as `Mat3x4::from_quaternion_rounded` reads it, each column formed apart
/// with the same operations, so that a caller of one column gets the matrix's bits.
class RoundedLane {
public:
  // Products of two floats are exact in double, so equal components cancel exactly.
  RoundedLane(const QuatX4& q, std::size_t lane)
      : x_(q.x[lane]), y_(q.y[lane]), z_(q.z[lane]), w_(q.w[lane]) {
    const bool zero = ww_ + xx_ + yy_ + zz_ == 0.0;  // the identity for the zero quaternion
    s_ = zero ? 1.0 : ww_ + xx_ + yy_ + zz_;
    d_ = zero ? 1.0 : 0.0;
  }

  Eigen::Vector3f col0() const {
    return {diagonal(ww_ + xx_ - yy_ - zz_), entry(2.0 * (x_ * y_ + z_ * w_)), entry(2.0 * (x_ * z_ - y_ * w_))};
  }
  Eigen::Vector3f col1() const {
    return {entry(2.0 * (x_ * y_ - z_ * w_)), diagonal(ww_ - xx_ + yy_ - zz_), entry(2.0 * (y_ * z_ + x_ * w_))};
  }
  Eigen::Vector3f col2() const {
    return {entry(2.0 * (x_ * z_ + y_ * w_)), entry(2.0 * (y_ * z_ - x_ * w_)), diagonal(ww_ - xx_ - yy_ + zz_)};
  }

private:
  float entry(double numerator) const { return static_cast<float>(numerator / s_); }
  float diagonal(double numerator) const { return static_cast<float>(numerator / s_ + d_); }

  double x_, y_, z_, w_;
  double xx_ = x_ * x_, yy_ = y_ * y_, zz_ = z_ * z_, ww_ = w_ * w_;
  double s_ = 1.0;
  double d_ = 0.0;
};

}  // namespace

Mat3x4 Mat3x4::from_quaternion_rounded(const QuatX4& q) {
  Mat3x4 r;
  for (std::size_t lane = 0; lane < 4; ++lane) {
    const RoundedLane rounded(q, lane);
    r.col0.set_lane(lane, rounded.col0());
    r.col1.set_lane(lane, rounded.col1());
    r.col2.set_lane(lane, rounded.col2());
  }
  return r;
}

Vec3x4 Mat3x4::rounded_y_axis(const QuatX4& q, std::size_t lanes) {
  Vec3x4 axis;
  for (std::size_t lane = 0; lane < std::min<std::size_t>(lanes, 4); ++lane) {
    axis.set_lane(lane, RoundedLane(q, lane).col1());
  }
  return axis;
}

Mat3x4 transpose_mul(const Mat3x4& a, const Mat3x4& b) {
  return {a.apply_transpose(b.col0), a.apply_transpose(b.col1), a.apply_transpose(b.col2)};
}

// conj(a) = (−a.xyz, a.w);  (p·q).xyz = p.w q.xyz + q.w p.xyz + p.xyz × q.xyz,
// (p·q).w = p.w q.w − p.xyz·q.xyz.
QuatX4 conjugate_mul(const QuatX4& a, const QuatX4& b) {
  const Vec3x4 pv{-a.x, -a.y, -a.z};
  const Vec3x4 qv{b.x, b.y, b.z};
  const Vec3x4 v = qv * a.w + pv * b.w + cross(pv, qv);
  return {v.x, v.y, v.z, a.w * b.w - dot(pv, qv)};
}

M32x4 lanes_below(std::size_t pair_count) {
  return M32x4::from_lanes(0 < pair_count, 1 < pair_count, 2 < pair_count, 3 < pair_count);
}

void require_pair_count_below(std::size_t pair_count, std::uint64_t limit) {
  if (pair_count >= limit) tarven_utils::fault(fmt::format("pair count {} out of range", pair_count));
}

Vec3x4 normalize_or(const Vec3x4& n, float threshold, const Vec3x4& fallback) {
  const F32x4 len = length(n);
  return select(len > F32x4::splat(threshold), divide(n, len), fallback);
}

F32x4 sign_bit_sign(F32x4 x) {
  return {std::copysign(1.0f, x[0]), std::copysign(1.0f, x[1]), std::copysign(1.0f, x[2]), std::copysign(1.0f, x[3])};
}

}  // namespace phys_collision::collision_tasks::common
