#pragma once

// Gathers of N ≤ 4 pair items into four-lane values: lane k takes item k's field,
// lanes N to 3 the neutral value (zero vectors, identity quaternions, zero sizes).
//
// `first` is an iterator over at least N items; `field` projects an item onto the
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
  template <std::input_iterator It, class Field>
  static wide::Vec3x4 get_vec3x4_from_iter(It first, Field field) {
    wide::Vec3x4 out;
    for (std::size_t k = 0; k < N; ++k, ++first) {
      const Eigen::Vector3f v = std::invoke(field, *first);
      out.set_lane(k, v);
    }
    return out;
  }

  template <std::input_iterator It, class Field>
  static wide::QuatX4 get_unit_quat3x4_from_iter(It first, Field field) {
    wide::QuatX4 out;
    for (std::size_t k = 0; k < N; ++k, ++first) {
      const Eigen::Quaternionf q = std::invoke(field, *first);
      out.set_lane(k, q);
    }
    return out;
  }
};

/// Gathers of one side of N pair items into a shape layout.
template <class Wide>
struct CreateShapeWide;

template <>
struct CreateShapeWide<CuboidWide> {
  /// Lane k takes the half extents `field(item k)`; lanes N to 3 are 0.
  template <std::size_t N, std::input_iterator It, class Field>
    requires(N >= 1 && N <= 4)
  static CuboidWide create(It first, Field field) {
    return CuboidWide{ArrayGetter<N>::get_vec3x4_from_iter(first, field)};
  }
};

}  // namespace phys_collision::shapes
