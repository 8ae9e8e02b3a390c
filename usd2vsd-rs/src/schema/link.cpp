/*
 * Sets a link's gravity compensation and self-collision flag from the collected scene graph. The
 * short overload looks up the articulations of the link and of its parent joint's body, then
 * passes them to the long one, which decides.
 */
#include "usd2vsd_rs/schema/link.hpp"

namespace usd2vsd_rs::schema {
namespace {

using velkora_usd_scene::UsdPhysicsArticulation;

// Without an articulation or its PhysX settings the answer is false, so nothing gets disabled.
bool self_collisions_disabled(const UsdPhysicsArticulation* articulation) {
  if (!articulation || !articulation->physx_articulation) return false;
  return articulation->physx_articulation->enabled_self_collisions == false;
}

}  // namespace

void apply_rigid_body_link_attrs(const graph::SceneGraph& graph, std::string_view link_path,
                                 const UsdPhysicsArticulation* articulation,
                                 const UsdPhysicsArticulation* parent_articulation,
                                 velkora_scene_descriptor::multibody::link::Link& link) {
  // Other links keep the gravcomp they came with.
  if (auto body = graph.bodies.find(link_path); body != graph.bodies.end() && body->second.disable_gravity == true)
    link.gravcomp = 1.0f;

  auto edge = graph.parent_joints.find(link_path);
  // With no parent body there is no flag to inherit, so the link's own articulation decides alone.
  if (edge == graph.parent_joints.end() || !edge->second.parent) {
    link.disable_self_collision = self_collisions_disabled(articulation);
    return;
  }
  // Below the articulation's topmost link the flag is inherited, not set again.
  bool same_as_parent = parent_articulation && articulation && parent_articulation->path == articulation->path;
  // If /Robot disables self-collision, its base gets true and the arm below it false; a hand from
  // another articulation mounted on that arm is judged by its own setting.
  link.disable_self_collision = !same_as_parent && self_collisions_disabled(articulation);
}

void apply_rigid_body_link_attrs(const graph::SceneGraph& graph, std::string_view link_path,
                                 velkora_scene_descriptor::multibody::link::Link& link) {
  const UsdPhysicsArticulation* parent = nullptr;
  auto edge = graph.parent_joints.find(link_path);
  if (edge != graph.parent_joints.end() && edge->second.parent)
    parent = graph.articulation_for_link(*edge->second.parent);
  apply_rigid_body_link_attrs(graph, link_path, graph.articulation_for_link(link_path), parent, link);
}

}  // namespace usd2vsd_rs::schema
