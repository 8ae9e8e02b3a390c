#pragma once

// Spatial (6D) vectors in Featherstone's convention: angular part first (indices 0–2),
// then the linear part (indices 3–5), in the coordinates of one body frame.
//
// A motion vector (ω; v) is a velocity, an acceleration or a joint axis; v is the
// velocity of the body-fixed point at the frame origin. A force vector (n; f) is a
// wrench; n is the moment about the frame origin. The tag only keeps the two apart:
// the storage is the same six floats.

#include <cstddef>

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace velkora_math::spatial::spatial_vec {

struct Motion {};
struct Force {};

template <class Kind>
struct SpatialVector {
  using Vector6 = Eigen::Matrix<float, 6, 1>;

  /// (angular; linear); zero by default.
  Vector6 data = Vector6::Zero();

  static SpatialVector from_parts(const Eigen::Vector3f& angular, const Eigen::Vector3f& linear) {
    // Fixed-size halves: a comma initialiser would copy through dynamic-size blocks.
    SpatialVector s;
    s.data.template head<3>() = angular;
    s.data.template tail<3>() = linear;
    return s;
  }

  auto angular() { return data.template head<3>(); }
  auto angular() const { return data.template head<3>(); }
  auto linear() { return data.template tail<3>(); }
  auto linear() const { return data.template tail<3>(); }

  float& operator[](std::size_t i) { return data[static_cast<Eigen::Index>(i)]; }
  float operator[](std::size_t i) const { return data[static_cast<Eigen::Index>(i)]; }

  SpatialVector& operator+=(const SpatialVector& o) {
    data += o.data;
    return *this;
  }
  SpatialVector& operator-=(const SpatialVector& o) {
    data -= o.data;
    return *this;
  }
  friend SpatialVector operator+(SpatialVector a, const SpatialVector& b) { return a += b; }
  friend SpatialVector operator-(SpatialVector a, const SpatialVector& b) { return a -= b; }
  friend SpatialVector operator-(const SpatialVector& a) { return SpatialVector{-a.data}; }
  friend SpatialVector operator*(float s, const SpatialVector& a) { return SpatialVector{s * a.data}; }
  friend bool operator==(const SpatialVector& a, const SpatialVector& b) { return a.data == b.data; }
};

/// Power (or work rate) m · f of a motion and a force in the same frame.
inline float dot(const SpatialVector<Motion>& m, const SpatialVector<Force>& f) { return m.data.dot(f.data); }

/// Motion cross product v × m of v = (ω₁; v₁) and m = (ω₂; v₂):
///   angular = ω₁ × ω₂,  linear = ω₁ × v₂ + v₁ × ω₂.
inline SpatialVector<Motion> cross_motion(const SpatialVector<Motion>& v, const SpatialVector<Motion>& m) {
  const Eigen::Vector3f w1 = v.angular(), v1 = v.linear(), w2 = m.angular(), v2 = m.linear();
  return SpatialVector<Motion>::from_parts(w1.cross(w2), w1.cross(v2) + v1.cross(w2));
}

/// Force cross product v ×* f of v = (ω; u) and f = (n; f):
///   angular = ω × n + u × f,  linear = ω × f.
inline SpatialVector<Force> cross_force(const SpatialVector<Motion>& v, const SpatialVector<Force>& f) {
  const Eigen::Vector3f w = v.angular(), u = v.linear(), n = f.angular(), lin = f.linear();
  return SpatialVector<Force>::from_parts(w.cross(n) + u.cross(lin), w.cross(lin));
}

}  // namespace velkora_math::spatial::spatial_vec
