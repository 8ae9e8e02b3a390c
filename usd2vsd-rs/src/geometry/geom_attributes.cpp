#include "usd2vsd_rs/geometry/geom_attributes.hpp"

#include <variant>

namespace usd2vsd_rs::geometry {

namespace geom = velkora_scene_descriptor::multibody::geom;
namespace force = velkora_scene_descriptor::force;
using velkora_usd_scene::UsdGeometry;
using velkora_usd_scene::UsdPhysicsCollision;

const UsdPhysicsCollision* effective_collision(const UsdGeometry& geometry, std::optional<std::string_view> ancestor,
                                               const graph::SceneGraph& graph) {
  if (geometry.collision && geometry.collision->collision_enabled) return &*geometry.collision;
  // A mesh below a body takes the body prim's collision settings.
  if (!std::holds_alternative<velkora_usd_scene::usd_geometry::Mesh>(geometry.kind)) return nullptr;
  if (!ancestor || *ancestor == geometry.path) return nullptr;
  auto body = graph.bodies.find(*ancestor);
  if (body == graph.bodies.end() || !body->second.collision) return nullptr;
  const UsdPhysicsCollision& inherited = *body->second.collision;
  if (inherited.collision_enabled == true && inherited.approximation) return &inherited;
  return nullptr;
}

geom::PhysicsMaterial physics_material(const graph::SceneGraph& graph, const UsdGeometry& geometry, bool collides) {
  geom::PhysicsMaterial material;
  if (!collides) {
    material.density = 0.0f;
    return material;
  }
  const auto& path = geometry.material_binding.physics_material_path;
  if (!path) return material;
  auto found = graph.physics_materials.find(*path);
  if (found == graph.physics_materials.end()) return material;
  const auto& api = found->second.material_api;
  const auto& physx = found->second.physx_material_api;

  if (api.static_friction || api.dynamic_friction) {
    const float slide = static_cast<float>(api.static_friction ? *api.static_friction : *api.dynamic_friction);
    material.friction = {slide, 0.005f * slide, 0.0001f * slide};
  }
  if (api.density) material.density = static_cast<float>(*api.density);
  // 2^-150 is the largest stiffness that narrows to zero.
  if (physx.compliant_contact_stiffness && *physx.compliant_contact_stiffness > 0x1p-150) {
    force::StiffnessDamping spring{static_cast<float>(*physx.compliant_contact_stiffness),
                                   static_cast<float>(physx.compliant_contact_damping.value_or(0.0))};
    if (physx.compliant_contact_acceleration_spring == true)
      material.contact_model = force::AccelerationSpring{spring};
    else
      material.contact_model = force::ForceSpring{spring};
    return material;
  }
  if (api.restitution) material.contact_model = force::Hard{static_cast<float>(*api.restitution), 0.0f};
  return material;
}

std::optional<std::string> visual_material_key(const graph::SceneGraph& graph,
                                               const std::optional<std::string>& material_path) {
  if (!material_path) return std::nullopt;
  auto found = graph.material_keys.find(*material_path);
  if (found == graph.material_keys.end()) return std::nullopt;
  return found->second;
}

geom::CollisionMask collision_mask(bool collides) {
  const std::uint32_t bits = collides ? ~std::uint32_t{0} : 0u;
  return {bits, bits};
}

std::uint8_t render_group(bool rendered) { return rendered ? 0 : 3; }

}  // namespace usd2vsd_rs::geometry
