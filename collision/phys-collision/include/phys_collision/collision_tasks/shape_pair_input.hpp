#pragma once

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "phys_collision/shapes/shape.hpp"

namespace phys_collision::collision_tasks::batches {

/// One candidate pair as the contact pipeline hands it to Batches::push, in the
/// caller's order.
struct ShapePairInput {
  const shapes::shape::Shape& shape_a;
  const shapes::shape::Shape& shape_b;
  /// Position of B minus position of A, in world axes.
  const Eigen::Vector3f& offset_b;
  /// World orientations.
  const Eigen::Quaternionf& orientation_a;
  const Eigen::Quaternionf& orientation_b;
};

}  // namespace phys_collision::collision_tasks::batches
