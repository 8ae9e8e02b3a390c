#pragma once

// A ray against one collider of a scene, in world coordinates.

#include <cstdint>
#include <optional>

#include <Eigen/Core>

#include "phys_collision/raycast/ray.hpp"
#include "tarvensim_broadphase/interface/pose.hpp"
#include "tarvensim_collision/low/model/complex_low_collision_shapes.hpp"
#include "tarvensim_core/model/collider/shape.hpp"

namespace tarvensim_raycast::shape_raycast {

using phys_collision::raycast::Ray;
using phys_collision::raycast::RayHit;

/// Casts `ray` (unit direction, world) against a collider shape placed at `pose`
/// (its world pose: owner pose ∘ collider pose). The shape becomes its collision
/// shape as the collision stage makes it (a collider without one is never hit);
/// shapes along an axis (cylinder, capsule, plane, height field) are turned from
/// the collision shapes' +Y onto `shape_axis` (0 X, 1 Y, 2 Z). The ray is moved
/// into the shape frame, cast there, and the normal turned back into world axes;
/// distances are unchanged.
///
/// `ignore_inside` set: a ray starting inside the shape does not hit it; clear: it
/// hits at distance 0 with normal −direction. Planes are two-sided and always
/// report a start on the plane as a hit at 0. A hull whose set or slot is missing
/// is never hit (so is an SDF without its set). Complex shapes need `complex`
/// ("ComplexCollisionShapes is never None"); a height field whose set is missing
/// faults with "plugin not found".
std::optional<RayHit> ray_cast(const tarvensim_core::model::collider::Shape& shape,
                               const tarvensim_collision::low::model::ComplexLowCollisionShapes* complex,
                               tarvensim_broadphase::interface::Pose pose, std::uint64_t shape_axis, const Ray& ray,
                               bool ignore_inside, float max_distance);

/// `ray_cast` with the ray given as origin and unit direction.
std::optional<RayHit> ray_cast_vec(const tarvensim_core::model::collider::Shape& shape,
                                   const tarvensim_collision::low::model::ComplexLowCollisionShapes* complex,
                                   tarvensim_broadphase::interface::Pose pose, std::uint64_t shape_axis,
                                   const Eigen::Vector3f& origin, const Eigen::Vector3f& direction,
                                   bool ignore_inside, float max_distance);

}  // namespace tarvensim_raycast::shape_raycast
