/*
 * Keeps a workspace's bounds in step with the geometry sizes of one world. When the world or its
 * size version changes, the bounds of resizable colliders are recomputed, and the node boxes and
 * the root collider grid are rebuilt from them. A world without sizes gets empty caches, and the
 * model's own bounds serve instead.
 */
#include <variant>

#include "tarven_utils/index_check.hpp"
#include "tarvensim_broadphase/impls/stage/geom_size_caches.hpp"

namespace tarvensim_broadphase::impls::stage {

namespace {

using tarven_utils::at_checked;
using tarvensim_core::model::collider::Shape;

/// The shape with the geometry's current size, or none for a shape whose bound
/// does not follow the sizes (planes, height fields, hulls, SDFs).
std::optional<Shape> resized(const Shape& shape, const std::array<float, 3>& s) {
  const Eigen::Vector3f v(s[0], s[1], s[2]);
  return std::visit(
      [&](const auto& kind) -> std::optional<Shape> {
        using K = std::decay_t<decltype(kind)>;
        // Cylinder and Capsule take their arguments in the reverse order of the sizes: {0.2, 0.5,
        // 0} gives Capsule{0.5, 0.2}. A sphere reads s[0] alone.
        if constexpr (std::is_same_v<K, Shape::Sphere>) return Shape{Shape::Sphere{s[0]}};
        else if constexpr (std::is_same_v<K, Shape::Cylinder>) return Shape{Shape::Cylinder{s[1], s[0]}};
        else if constexpr (std::is_same_v<K, Shape::Capsule>) return Shape{Shape::Capsule{s[1], s[0]}};
        else if constexpr (std::is_same_v<K, Shape::Cuboid>) return Shape{Shape::Cuboid{v}};
        else if constexpr (std::is_same_v<K, Shape::Ellipsoid>) return Shape{Shape::Ellipsoid{v}};
        else return std::nullopt;
      },
      shape.value);
}


}  // namespace

// Returns true when the caches were refilled or emptied; the caller must then drop world bounds
// computed from the earlier local ones.
bool update_geom_size_caches(BroadPhaseWorkspace& ws, const GeomSizeContext& ctx) {
  if (!ctx.force && geom_size_caches_current(ws, ctx.world, ctx.sizes)) return false;
  ws.size_cache_valid = true;
  ws.cache_world = ctx.world;
  // An empty version records that the world had no sizes, which keeps that case apart from any
  // real version number.
  ws.applied_sizes_version =
      ctx.sizes != nullptr ? std::optional<std::uint64_t>(ctx.sizes->version) : std::nullopt;
  if (ctx.sizes == nullptr) {
    ws.collider_local_bounds.clear();
    ws.node_local_bounds.clear();
    ws.root_collider_grid.reset();
    return true;
  }
  // Starting from the model's bounds leaves a valid entry for each collider that the loop skips,
  // whether it is infinite or does not follow the sizes.
  ws.collider_local_bounds = ctx.model.collider_local_bounds;
  for (std::uint64_t c = 0; c < ctx.scene.colliders.size(); ++c) {
    if (at_checked(ws.collider_local_bounds, c).is_infinite()) continue;
    const auto& collider = ctx.scene.colliders[c];
    const std::uint64_t geom = at_checked(ctx.apparent.collider_to_geom, c);
    const std::optional<Shape> shape = resized(collider.shape, at_checked(ctx.sizes->sizes, geom));
    if (!shape) continue;
    ws.collider_local_bounds[c] =
        interface::local_bound(*shape, model::effective_margin(ctx.model, collider), ctx.scene.shape_axis, ctx.assets);
  }
  // Both are derived from the whole bounds list, so they can be rebuilt only once the loop is
  // done.
  ws.node_local_bounds = model::node_local_bounds(ctx.scene, ws.collider_local_bounds);
  ws.root_collider_grid = model::build_root_collider_grid(ctx.scene, ws.collider_local_bounds);
  return true;
}

}  // namespace tarvensim_broadphase::impls::stage
