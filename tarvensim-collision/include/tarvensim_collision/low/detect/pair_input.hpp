#pragma once

// What the collision stage and the narrow-phase query share when they turn a collider
// pair into a narrow-phase batch entry.

#include <chrono>
#include <variant>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "phys_collision/collision_tasks/batches.hpp"
#include "phys_collision/shapes/shape.hpp"
#include "tarvensim_core/model/collider/collider.hpp"
#include "tarvensim_hl/model/transform_ops.hpp"
#include "velkora_math/spatial/transform.hpp"

#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_collision::low::detect {

/// Shapes that extend or face along the collision shapes' +Y axis. Inline: asked
/// for every collider pose a step forms.
inline bool needs_axis_fix(const tarvensim_core::model::collider::Shape& shape) {
  using Shape = tarvensim_core::model::collider::Shape;
  return std::holds_alternative<Shape::Cylinder>(shape.value) || std::holds_alternative<Shape::Capsule>(shape.value) ||
         std::holds_alternative<Shape::InfinitePlane>(shape.value) || std::holds_alternative<Shape::HField>(shape.value);
}

/// A plane with a cuboid or a sphere: the tester's feature ids are stable. Inline,
/// like `has_tester`: asked for every pair a step pushes.
inline bool trusts_features(const phys_collision::shapes::shape::Shape& a,
                            const phys_collision::shapes::shape::Shape& b) {
  using phys_collision::shapes::shape::ShapeKind;
  const auto plane_with = [](const phys_collision::shapes::shape::Shape& plane,
                             const phys_collision::shapes::shape::Shape& other) {
    return plane.kind() == ShapeKind::InfinitePlane &&
           (other.kind() == ShapeKind::Cuboid || other.kind() == ShapeKind::Sphere);
  };
  return plane_with(a, b) || plane_with(b, a);
}

/// A height field is tested by its plug-in only; without one the pair cannot be tested.
inline bool has_tester(const phys_collision::shapes::shape::Shape& shape,
                       const phys_collision::collision_tasks::batches::Batches& batches) {
  const auto* field = shape.get<phys_collision::shapes::shape::HeightField>();
  return field == nullptr || batches.plugins.contains(field->plugin_id);
}

struct ColliderPose {
  Eigen::Quaternionf rotation;
  Eigen::Vector3f position;
};

/// `collider_world_pose` before its rotation is normalised, for callers that
/// normalise several rotations together.
[[gnu::always_inline]] inline ColliderPose unnormalised_collider_world_pose(
    const tarvensim_core::model::collider::Collider& collider,
    const velkora_math::spatial::transform::PluckerTransform& owner, const Eigen::Quaternionf& body_rotation,
    const Eigen::Quaternionf& axis_fix) {
  Eigen::Quaternionf rotation = body_rotation * collider.rotation;
  if (needs_axis_fix(collider.shape)) rotation = rotation * axis_fix;
  // Plücker transforms store the rotation transposed.
  return {rotation, owner.translation + owner.rotation.transpose() * collider.translation};
}

/// `a.normalize(); b.normalize();` with the two square roots taken in one packet: a
/// packed IEEE square root rounds each lane as the scalar one does, and the two
/// normalisations' chains run side by side.
[[gnu::always_inline]] inline void normalize_both(Eigen::Quaternionf& a, Eigen::Quaternionf& b) {
  const float za = a.coeffs().squaredNorm();
  const float zb = b.coeffs().squaredNorm();
  // The IEEE square root itself: Eigen's packet square root may be an approximation.
  alignas(16) float roots[4];
  _mm_store_ps(roots, _mm_sqrt_ps(_mm_setr_ps(za, zb, 0.0f, 0.0f)));
  if (za > 0.0f) a.coeffs() /= roots[0];
  if (zb > 0.0f) b.coeffs() /= roots[1];
}

/// The owner's (link or mocap body) transform composed with the collider's local pose,
/// with the axis fix on the shape side for shapes along +Y; `body_rotation` is the
/// owner's rotation as `pose_from_transform(owner)` gives it. Always inline: returned
/// through memory, the pose was stored in single floats and copied on in pairs
/// (stalled loads for every collider a step's pairs need).
[[gnu::always_inline]] inline ColliderPose collider_world_pose(
    const tarvensim_core::model::collider::Collider& collider,
    const velkora_math::spatial::transform::PluckerTransform& owner, const Eigen::Quaternionf& body_rotation,
    const Eigen::Quaternionf& axis_fix) {
  ColliderPose pose = unnormalised_collider_world_pose(collider, owner, body_rotation, axis_fix);
  pose.rotation.normalize();
  return pose;
}

/// `collider_world_pose` with the owner's rotation converted here.
[[gnu::always_inline]] inline ColliderPose collider_world_pose(
    const tarvensim_core::model::collider::Collider& collider,
    const velkora_math::spatial::transform::PluckerTransform& owner, const Eigen::Quaternionf& axis_fix) {
  return collider_world_pose(collider, owner, tarvensim_hl::model::pose_from_transform(owner).rotation, axis_fix);
}

/// `pose_from_transform`'s rotation of a transform with rotation E, from the broad
/// phase's quaternion q of the same E (`rotation_to_quaternion(Eᵀ)`): the two
/// conversions take the same branch and the same quotients, and differ only in sign
/// when the trace t = E₀₀ + E₁₁ + E₂₂ is not positive (negation is exact).
inline Eigen::Quaternionf body_rotation_from_broad_phase(const Eigen::Quaternionf& q,
                                                         const Eigen::Matrix3f& transform_rotation) {
  const Eigen::Matrix3f& e = transform_rotation;
  const float t = e(0, 0) + e(1, 1) + e(2, 2);
  return t > 0.0f ? q : Eigen::Quaternionf(-q.w(), -q.x(), -q.y(), -q.z());
}

/// Cost of the narrow phase: while the profiler switch is on, the time from opening the
/// scope to `close`, pushed as "collision_detector" in whole microseconds; while it is
/// off no clock is read.
class DetectorScope {
public:
  DetectorScope();
  DetectorScope(const DetectorScope&) = delete;
  DetectorScope& operator=(const DetectorScope&) = delete;

  /// Inline: while the switch is off a step pays for no call.
  void close() {
    if (timing_) push_elapsed();
  }

private:
  /// Pushes the elapsed time while the switch is on and ends the timing.
  void push_elapsed();

  bool timing_;
  std::chrono::steady_clock::time_point start_{};
};

}  // namespace tarvensim_collision::low::detect
