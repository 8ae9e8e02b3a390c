/*
 * Spawns entities that carry only a pose, a tag and a parent, one for each geometry with
 * colliders, each joint and each site. The tags copy what is needed from the model, so drawing a
 * marker does not require going back to the descriptors. Links must have been spawned already,
 * because the markers are attached to those entities by link index. Geometries and sites without a
 * link go under the root instead.
 */
#include "gizmo_markers.hpp"

#include <cmath>

#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/transform/transform.hpp"
#include "geometry_pose.hpp"
#include "tarvenapp/visual/gizmo_tags.hpp"
#include "tarvenapp/visual/spawn_visuals.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "tarvensim_hl/sites/site_model.hpp"

namespace tarvenapp::visual {

namespace af = app_framework;
using velkora_scene_descriptor::multibody::joint::JointType;
using velkora_scene_descriptor::multibody::site::SiteShape;

namespace {

af::ecs::Entity parent_of(const std::optional<std::uint64_t>& link, const std::vector<af::ecs::Entity>& links,
                          af::ecs::Entity root) {
  // The index is checked by at(), so a link number beyond the spawned links throws instead of
  // attaching the marker to an unrelated entity.
  return link ? links.at(*link) : root;
}

ColliderOwnerKind owner_kind(const tarvensim_core::model::scene::LowPhyScene& scene, std::uint64_t collider) {
  const auto& parent = scene.colliders.at(collider).parent;
  // Mocap has to be tested first. Index 0 means the world only for the other kinds of body, so a
  // mocap parent with index 0 would otherwise be reported as World.
  if (parent.kind == tarvensim_core::model::collider::BodyKind::Mocap) return ColliderOwnerKind::Mocap;
  return parent.index == 0 ? ColliderOwnerKind::World : ColliderOwnerKind::Link;
}

void spawn_collider_markers(af::ecs::Commands& commands, const tarvensim_hl::model::SceneTreeViewer& viewer,
                            const std::vector<af::ecs::Entity>& links, af::ecs::Entity root) {
  const auto& apparent = viewer.apparent();
  for (std::size_t i = 0; i < apparent.geoms.size(); ++i) {
    // geom_low_maps runs parallel to geoms, and an entry describes a run of colliders: first 5
    // with count 3 covers colliders 5, 6 and 7. The owner is read from the first of the run and
    // stands for all of it.
    const auto& low = apparent.geom_low_maps.at(i);
    // Geometries without colliders, such as purely visual ones, get no marker. Skipping them here
    // also keeps owner_kind from looking up a first collider that belongs to an empty run.
    if (low.collider_count == 0) continue;
    const auto& geometry = apparent.geoms[i];
    commands.spawn(geometry_pose(geometry.geometry),
                   ColliderGizmosTag{geometry.geometry, low.first_collider, low.collider_count,
                                     owner_kind(viewer.scene(), low.first_collider)},
                   af::transform::ChildOf{parent_of(geometry.owner, links, root)});
  }
}

JointGizmosTag joint_tag(const velkora_scene_descriptor::multibody::joint::Joint& joint) {
  JointGizmosTag tag;
  tag.name = joint.name;
  tag.kind = joint.type_;
  // A ball joint has no single axis, so its tag keeps the default axis and limits and carries just
  // the name and kind.
  if (joint.type_ == JointType::Ball) return tag;
  tag.axis = joint.axis;
  tag.lower = joint.pos_limit.lower;
  tag.upper = joint.pos_limit.upper;
  // Both ends must be finite. A joint with lower 0 and an infinite upper end counts as unlimited,
  // though the two values are still stored in the tag.
  tag.limited = std::isfinite(tag.lower) && std::isfinite(tag.upper);
  return tag;
}

void spawn_joint_markers(af::ecs::Commands& commands, const tarvensim_hl::model::SceneTreeViewer& viewer,
                         const std::vector<af::ecs::Entity>& links) {
  for (const auto& joint : viewer.apparent().joints) {
    // The marker takes only the joint's position and leaves the rotation at identity, so the axis
    // in the tag can be read in the link's frame. A joint must belong to a link, and there is no
    // fallback to the root.
    commands.spawn(af::transform::Transform::from_xyz(joint.joint.pos.x(), joint.joint.pos.y(), joint.joint.pos.z()),
                   joint_tag(joint.joint), af::transform::ChildOf{links.at(joint.link)});
  }
}

void spawn_site_markers(af::ecs::Commands& commands, const tarvensim_core::model::Model& model,
                        const std::vector<af::ecs::Entity>& links, af::ecs::Entity root) {
  // The site model is optional, and a model without one simply gets no site markers.
  const auto* sites = model.store().try_get<tarvensim_sites::model::SiteModel>();
  if (!sites) return;
  for (const auto& site : sites->sites) {
    af::transform::Transform pose;
    pose.translation = site.descriptor.position;
    // A quaternion must have unit length to stand for a pure rotation, so the descriptor's value
    // is normalised before the quarter turn is multiplied on.
    pose.rotation = site.descriptor.orientation.normalized();
    if (site.descriptor.shape == SiteShape::Capsule || site.descriptor.shape == SiteShape::Cylinder)
      pose.rotation = pose.rotation * quarter_turn_x();
    commands.spawn(pose, SiteGizmosTag{site.descriptor}, af::transform::ChildOf{parent_of(site.link, links, root)});
  }
}

}  // namespace

void spawn_gizmo_markers(af::ecs::Commands& commands, const tarvensim_core::model::Model& model,
                         const std::vector<af::ecs::Entity>& links, af::ecs::Entity root) {
  // Collider and joint markers read the model through this viewer, while site markers go straight
  // to the store.
  const tarvensim_hl::model::SceneTreeViewer viewer(model);
  spawn_collider_markers(commands, viewer, links, root);
  spawn_joint_markers(commands, viewer, links);
  spawn_site_markers(commands, model, links, root);
}

}  // namespace tarvenapp::visual
