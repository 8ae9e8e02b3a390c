#pragma once

#include <array>
#include <cstddef>

#include "phys_collision/collision_tasks/hull_pair_answers.hpp"
#include "phys_collision/shapes/container.hpp"
#include "phys_collision/wide/f32x4.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::collision_tasks::traits {

/// What a four-lane contact test receives besides the two shape layouts.
struct PairTestContext {
  /// Per lane: a contact counts while its depth is above minus this margin.
  wide::F32x4 speculative_margin;
  /// Number of lanes that hold a pair, 1 to 4; the others are ignored.
  std::size_t pair_count;
  /// Where hull and SDF ids resolve; may be absent.
  const shapes::container::ShapeContainer* shape_container;
  /// Position of B minus position of A, in world axes.
  const wide::Vec3x4& offset_b;
  /// World orientations; the identity for A in sphere-including pairs.
  const wide::QuatX4& orientation_a;
  const wide::QuatX4& orientation_b;
  /// Per lane of a hull pair, its last search's answers where its caller keeps them.
  std::array<HullPairAnswers*, 4> hull_answers{};
};

}  // namespace phys_collision::collision_tasks::traits
