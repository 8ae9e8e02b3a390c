#pragma once

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "phys_collision/collision_tasks/hull_pair_answers.hpp"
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
  /// For a pair of two hulls, the answers of its last search where the caller keeps
  /// them from step to step: the pair's tester reads them as climb starts and rewrites
  /// them.
  HullPairAnswers* hull_answers = nullptr;
};

}  // namespace phys_collision::collision_tasks::batches
