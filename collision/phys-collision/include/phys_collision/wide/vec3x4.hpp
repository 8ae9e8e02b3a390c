#pragma once

// Four-lane 3-vectors and unit quaternions: three (or four) lane vectors, one per
// component, lane i of each belonging to the same pair.

#include <cstddef>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "phys_collision/wide/f32x4.hpp"

namespace phys_collision::wide {

struct Vec3x4 {
  F32x4 x, y, z;

  static Vec3x4 splat(const Eigen::Vector3f& v) { return {F32x4::splat(v.x()), F32x4::splat(v.y()), F32x4::splat(v.z())}; }

  Eigen::Vector3f lane(std::size_t i) const { return {x[i], y[i], z[i]}; }
  void set_lane(std::size_t i, const Eigen::Vector3f& v) {
    x.set(i, v.x());
    y.set(i, v.y());
    z.set(i, v.z());
  }

  friend Vec3x4 operator+(const Vec3x4& a, const Vec3x4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3x4 operator-(const Vec3x4& a, const Vec3x4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3x4 operator-(const Vec3x4& a) { return {-a.x, -a.y, -a.z}; }
  friend Vec3x4 operator*(const Vec3x4& a, F32x4 s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3x4 operator*(F32x4 s, const Vec3x4& a) { return a * s; }
  friend Vec3x4 operator*(const Vec3x4& a, float s) { return a * F32x4::splat(s); }
};

/// (a.x·b.x + a.y·b.y) + a.z·b.z per lane.
inline F32x4 dot(const Vec3x4& a, const Vec3x4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

/// a × b = (a.y·b.z − a.z·b.y, a.z·b.x − a.x·b.z, a.x·b.y − a.y·b.x) per lane.
inline Vec3x4 cross(const Vec3x4& a, const Vec3x4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline Vec3x4 select(M32x4 mask, const Vec3x4& if_set, const Vec3x4& if_clear) {
  return {select(mask, if_set.x, if_clear.x), select(mask, if_set.y, if_clear.y), select(mask, if_set.z, if_clear.z)};
}

/// Four unit quaternions (x, y, z, w lanes); the identity in every lane by default.
struct QuatX4 {
  F32x4 x, y, z;
  F32x4 w = F32x4::splat(1.0f);

  Eigen::Quaternionf lane(std::size_t i) const { return Eigen::Quaternionf(w[i], x[i], y[i], z[i]); }
  void set_lane(std::size_t i, const Eigen::Quaternionf& q) {
    x.set(i, q.x());
    y.set(i, q.y());
    z.set(i, q.z());
    w.set(i, q.w());
  }
};

}  // namespace phys_collision::wide
