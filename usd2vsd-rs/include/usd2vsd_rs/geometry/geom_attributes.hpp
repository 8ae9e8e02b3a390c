#pragma once

// What every converted geom shares, primitive or mesh: whether it collides, its contact
// material and its render material.

#include <optional>
#include <string>

#include "usd2vsd_rs/graph/scene_graph.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"
#include "velkora_usd_scene/schemas/collision.hpp"
#include "velkora_usd_scene/schemas/geometry.hpp"

namespace usd2vsd_rs::geometry {

/// The collision record that governs the geom: its own when it authors
/// "physics:collisionEnabled"; for a mesh below a body, else the body prim's own when that
/// collides and authors an approximation; else none. The geom collides when the governing
/// record's flag is true.
const velkora_usd_scene::UsdPhysicsCollision* effective_collision(const velkora_usd_scene::UsdGeometry& geometry,
                                                                  std::optional<std::string_view> ancestor,
                                                                  const graph::SceneGraph& graph);

/// The default contact material, with no density when the geom does not collide, and
/// otherwise the friction, density and contact model of its bound physics material.
velkora_scene_descriptor::multibody::geom::PhysicsMaterial physics_material(
    const graph::SceneGraph& graph, const velkora_usd_scene::UsdGeometry& geometry, bool collides);

/// The render material key of a bound material; none without a path or for a material the
/// conversion made nothing of.
std::optional<std::string> visual_material_key(const graph::SceneGraph& graph,
                                               const std::optional<std::string>& material_path);

/// Both collision mask values all bits set when colliding, both 0 otherwise.
velkora_scene_descriptor::multibody::geom::CollisionMask collision_mask(bool collides);

/// The render group: 0 (shown) when rendered, 3 (hidden by default) otherwise.
std::uint8_t render_group(bool rendered);

}  // namespace usd2vsd_rs::geometry
