/*
 * Casts a ray exactly against one collider shape at a given world pose. ray_cast converts the
 * shape, moves the ray into the shape's frame, lets cast_local choose the routine for its kind,
 * and turns the resulting normal back to the world. Kinds stored by id, such as convex hulls and
 * height fields, are looked up in the complex shape sets, which must then be present; the others
 * are solved from the shape's own data.
 */
#include "tarvensim_raycast/shape_raycast/shape_raycast_ext.hpp"

#include <variant>

#include "phys_collision/raycast/primitive_raycast.hpp"
#include "phys_collision/shapes/convex_hull.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/low/detect/collision_stage.hpp"
#include "tarvensim_collision/low/detect/pair_input.hpp"
#include "tarvensim_collision/low/model/convert_shape.hpp"

namespace tarvensim_raycast::shape_raycast {

namespace {

namespace cs = phys_collision::shapes::shape;
namespace container = phys_collision::shapes::container;
using LowShape = tarvensim_core::model::collider::Shape;

/// The cast in the shape's frame.
std::optional<RayHit> cast_local(const cs::Shape& shape, const container::ShapeContainer* complex_sets,
                                 const Ray& ray, bool ignore_inside, float max_distance) {
  namespace pr = phys_collision::raycast;
  // Complex kinds come only out of a conversion that had the sets.
  const auto sets = [&]() -> const container::ShapeContainer& {
    if (complex_sets == nullptr) tarven_utils::fault("ComplexCollisionShapes is never None");
    return *complex_sets;
  };
  return std::visit(
      [&](const auto& kind) -> std::optional<RayHit> {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, cs::InfinitePlane>) {
          // A plane is cast with ignore_inside off, whatever the caller asked for.
          return pr::raycast(kind, ray, max_distance, false);
        } else if constexpr (std::is_same_v<K, cs::ConvexHull>) {
          using phys_collision::shapes::convex_hull::ConvexHull;
          const auto* set = sets().find_set<ConvexHull>();
          const ConvexHull* hull = set != nullptr ? set->get(kind.shape_id) : nullptr;
          // An unknown hull id or a missing hull set counts as a miss, unlike a height field's
          // missing plugin, which is a fault.
          if (hull == nullptr) return std::nullopt;
          return hull->raycast(ray, ignore_inside, max_distance);
        } else if constexpr (std::is_same_v<K, cs::Sdf>) {
          const auto* set = sets().get(container::SDF_SET_KEY);
          if (set == nullptr) return std::nullopt;
          return set->raycast(kind.shape_id, ray, ignore_inside, max_distance);
        } else if constexpr (std::is_same_v<K, cs::HeightField>) {
          const auto* set = sets().get(kind.plugin_id);
          if (set == nullptr) tarven_utils::fault("plugin not found");
          return set->raycast(kind.shape_id, ray, ignore_inside, max_distance);
        } else {
          return pr::raycast(kind, ray, max_distance, ignore_inside);
        }
      },
      shape.payload);
}

}  // namespace

std::optional<RayHit> ray_cast(const LowShape& shape,
                               const tarvensim_collision::low::model::ComplexLowCollisionShapes* complex,
                               tarvensim_broadphase::interface::Pose pose, std::uint64_t shape_axis, const Ray& ray,
                               bool ignore_inside, float max_distance) {
  const std::optional<cs::Shape> collision_shape = tarvensim_collision::low::model::convert_shape(shape, complex);
  // An empty conversion result is reported as a miss, not as a fault.
  if (!collision_shape) return std::nullopt;
  namespace detect = tarvensim_collision::low::detect;
  Eigen::Quaternionf rotation = pose.rotation;
  // Multiplied on the right, the fix turns the shape within its own frame before the pose applies.
  if (detect::needs_axis_fix(shape)) rotation = rotation * detect::axis_fix_rotation(shape_axis);
  // The conjugate is the inverse only for a unit quaternion, so any drift from the products has to
  // be removed first.
  rotation.normalize();
  const Eigen::Quaternionf to_local = rotation.conjugate();
  // The origin is shifted and rotated, the direction only rotated. Rotation keeps lengths, so
  // max_distance and the hit distance mean the same in both frames and need no conversion.
  const Ray local{to_local * (ray.origin - pose.translation), to_local * ray.direction};
  std::optional<RayHit> hit = cast_local(*collision_shape, complex != nullptr ? &complex->shape_sets : nullptr, local,
                                         ignore_inside, max_distance);
  // The normal must go back through the same rotation, axis fix included.
  if (hit) hit->normal = rotation * hit->normal;
  return hit;
}

std::optional<RayHit> ray_cast_vec(const LowShape& shape,
                                   const tarvensim_collision::low::model::ComplexLowCollisionShapes* complex,
                                   tarvensim_broadphase::interface::Pose pose, std::uint64_t shape_axis,
                                   const Eigen::Vector3f& origin, const Eigen::Vector3f& direction,
                                   bool ignore_inside, float max_distance) {
  return ray_cast(shape, complex, pose, shape_axis, Ray{origin, direction}, ignore_inside, max_distance);
}

}  // namespace tarvensim_raycast::shape_raycast
