#pragma once

// One pair of a batch, in the batch's own order (A, B).
//
// The shape sides hold the parameters the tests need, copied out of the pushed
// shapes: a sphere's radius, a cuboid's half extents, a capsule's or cylinder's
// half height and radius, a hull's shape id, an ellipsoid's semi-axes, a triangle's
// vertices; an infinite plane has none. `flipped` is set when the caller pushed the
// pair as (B, A); the item then already holds it exchanged (shapes, orientations,
// negated offset), and the task turns the result back. A hull pair's item also points
// at the answers its caller keeps of the pair's last search.

#include <type_traits>
#include <variant>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "phys_collision/collision_tasks/hull_pair_answers.hpp"
#include "phys_collision/collision_tasks/pair_handle.hpp"
#include "phys_collision/shapes/shape.hpp"

namespace phys_collision::collision_tasks::batches {

/// What an item carries of its pair's past: nothing, but for a hull pair the answers of
/// its last search (null where the caller keeps none).
struct NothingKept {};
struct HullPairKept {
  HullPairAnswers* hull_answers = nullptr;
};
template <class ShapeA, class ShapeB>
using KeptOf = std::conditional_t<std::is_same_v<ShapeA, shapes::shape::ConvexHull> &&
                                      std::is_same_v<ShapeB, shapes::shape::ConvexHull>,
                                  HullPairKept, NothingKept>;

template <class ShapeA, class ShapeB>
struct PairItem {
  ShapeA shape_a{};
  ShapeB shape_b{};
  /// World orientations of A and B (a sphere's is carried but never read).
  Eigen::Quaternionf orientation_a = Eigen::Quaternionf::Identity();
  Eigen::Quaternionf orientation_b = Eigen::Quaternionf::Identity();
  /// Position of B minus position of A, in world axes.
  Eigen::Vector3f offset_b = Eigen::Vector3f::Zero();
  /// The pair slot under which the pair is reported.
  PairHandle handle = NULL_PAIR_HANDLE;
  /// Speculative margin: contacts count while the separation is below it.
  float margin = 0.0f;
  bool flipped = false;
  [[no_unique_address]] KeptOf<ShapeA, ShapeB> kept{};
};

/// A side of an SDF pair; side A is always the Sdf alternative.
using SdfPairShape =
    std::variant<shapes::shape::Sdf, shapes::shape::Sphere, shapes::shape::Cuboid, shapes::shape::Capsule,
                 shapes::shape::Cylinder>;

using SdfPairItem = PairItem<SdfPairShape, SdfPairShape>;

}  // namespace phys_collision::collision_tasks::batches
