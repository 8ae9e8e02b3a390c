#pragma once

// Gathers of N ≤ 4 pair items into four-lane values: lane k takes item k's field,
// lanes N to 3 the neutral value (zero vectors, identity quaternions, zero sizes).
//
// `first` is a random-access iterator over at least N items; `field` projects an item onto the
// gathered field (a callable or a pointer to member, through std::invoke) giving an
// Eigen::Vector3f (vectors, half extents) or an Eigen::Quaternionf (orientations).

#include <cstddef>
#include <functional>
#include <iterator>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "phys_collision/shapes/shape_wide.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::shapes {

template <std::size_t N>
  requires(N >= 1 && N <= 4)
struct ArrayGetter {
  /// Lane k: `value(item k)` for k < N, `neutral` past them. The four lanes are put
  /// together in registers, never through memory: a packet read back over four
  /// separate lane writes could not start before all four had landed.
  template <std::random_access_iterator It, class Value>
  static wide::F32x4 get_f32x4_from_iter(It first, Value value, float neutral) {
    const auto lane = [&](std::iter_difference_t<It> k) {
      return static_cast<std::size_t>(k) < N ? static_cast<float>(value(first[k])) : neutral;
    };
    return wide::F32x4(lane(0), lane(1), lane(2), lane(3));
  }

  template <std::random_access_iterator It, class Field>
  static wide::Vec3x4 get_vec3x4_from_iter(It first, Field field) {
    const auto coefficient = [&](Eigen::Index c) {
      return get_f32x4_from_iter(first, [&](const auto& item) { return std::invoke(field, item)[c]; }, 0.0f);
    };
    return {coefficient(0), coefficient(1), coefficient(2)};
  }

  template <std::random_access_iterator It, class Field>
  static wide::QuatX4 get_unit_quat3x4_from_iter(It first, Field field) {
    // Eigen keeps a quaternion's coefficients as (x, y, z, w); lanes past N are the
    // identity.
    const auto coefficient = [&](Eigen::Index c, float neutral) {
      return get_f32x4_from_iter(first, [&](const auto& item) { return std::invoke(field, item).coeffs()[c]; },
                                 neutral);
    };
    return {coefficient(0, 0.0f), coefficient(1, 0.0f), coefficient(2, 0.0f), coefficient(3, 1.0f)};
  }
};

/// Gathers of one side of N pair items into a shape layout.
template <class Wide>
struct CreateShapeWide;

template <>
struct CreateShapeWide<CuboidWide> {
  /// Lane k takes the half extents `field(item k)`; lanes N to 3 are 0.
  template <std::size_t N, std::random_access_iterator It, class Field>
    requires(N >= 1 && N <= 4)
  static CuboidWide create(It first, Field field) {
    return CuboidWide{ArrayGetter<N>::get_vec3x4_from_iter(first, field)};
  }
};

}  // namespace phys_collision::shapes
