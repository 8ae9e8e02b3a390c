/*
 * Measures one world-aligned box around the model in its initial pose and adds it to the model as
 * a module. A geometry with bounded colliders is boxed in its own frame, placed through its owner
 * link's initial world pose and enclosed again along the world axes. Link positions are merged in
 * after the geometries. A centre or extent given in the scene's statistic replaces the measured
 * one last.
 */
#include "tarvensim_hl/compile/worldbound/compile_world_bound.hpp"

#include <variant>

#include "index_check.hpp"
#include "phys_geom/obb3.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/compile/convex/compile_runtime_convex_hull_index.hpp"
#include "tarvensim_hl/compile/linktree/compile_link_tree.hpp"
#include "tarvensim_hl/compile/sdf/compile_runtime_sdf_octree_bounds.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/link/link_modules.hpp"

namespace tarvensim_hl::compile::worldbound {

namespace {

using phys_geom::aabb3::Aabb3;
using tarvensim_core::model::collider::Shape;

/// The union of the geometry's bounded colliders in its own frame; none when no
/// collider has a finite bound.
std::optional<Aabb3> geometry_local_box(const tarvensim_core::model::Model& model,
                                        const tarvensim_core::model::scene::LowPhyScene& scene,
                                        const model::collider::GeomLowMap& low) {
  std::optional<Aabb3> box;
  for (std::uint64_t c = low.first_collider; c < low.first_collider + low.collider_count; ++c) {
    // The collider's bound in its shape frame, which is the geometry's frame: the
    // same collider placed at its body's origin.
    auto collider = at_checked(scene.colliders, c);
    if (std::holds_alternative<Shape::InfinitePlane>(collider.shape.value)) continue;
    collider.rotation = Eigen::Quaternionf::Identity();
    collider.translation = Eigen::Vector3f::Zero();
    const std::optional<Aabb3> bound = collider.compute_local_bound(model);
    if (!bound) continue;
    // The first bound seeds the box. Starting from a zero box instead would stretch it to the
    // frame's origin, even for colliders that lie far from it.
    box = box ? Aabb3{box->min.cwiseMin(bound->min), box->max.cwiseMax(bound->max)} : *bound;
  }
  return box;
}

}  // namespace

model::WorldBound compute_world_bound(const tarvensim_core::model::Model& model,
                                      const velkora_scene_descriptor::others::SceneStatistic& statistic) {
  const auto& apparent = model.store().get<model::apparent::ApparentModel>();
  const auto& scene = model.store().get<tarvensim_core::model::scene::LowPhyScene>();
  const auto& poses = model.store().get<model::link::InitialLinkWorldPoses>().poses;

  model::WorldBound box;  // The single point (0, 0, 0): the origin is always inside.
  for (std::uint64_t g = 0; g < apparent.geoms.size(); ++g) {
    const model::apparent::ApparentGeometry& geom = apparent.geoms[g];
    const std::optional<Aabb3> local = geometry_local_box(model, scene, at_checked(apparent.geom_low_maps, g));
    // A geometry with no colliders, or with nothing but infinite planes, adds nothing here, not
    // even its position.
    if (!local) continue;
    const model::Pose own{geom.geometry.orientation, geom.geometry.position};
    // The geometry's own pose is relative to its owner link, so it stands on the right and is
    // applied first. Without an owner it already is the world pose.
    const model::Pose pose = geom.owner ? at_checked(poses, *geom.owner) * own : own;
    // The box centre goes through the whole pose, while the half sizes stay in the geometry's
    // frame beside the rotation. Half sizes (1, 1, 1) turned 45 degrees about z become about
    // (1.414, 1.414, 1) once enclosed along the world axes.
    const phys_geom::obb3::OrientedBoundingBox3 placed{pose.rotation, pose.apply((local->min + local->max) * 0.5f),
                                                      (local->max - local->min) * 0.5f};
    const Aabb3 world = placed.axis_aligned_bounding_box();
    box.include(world.min);
    box.include(world.max);
  }
  // Links count by their origin, so one without bounded geometry still lies inside the box. The
  // pose at index 0 is left out.
  for (std::size_t i = 1; i < poses.size(); ++i) box.include(poses[i].position);

  const Eigen::Vector3f c = (box.min + box.max) * 0.5f;
  // The half extent is at least 0.5 on each axis, so a scene with nothing to measure gives a box
  // from -0.5 to 0.5. The floor does not apply to an extent taken from the statistic.
  const Eigen::Vector3f e = ((box.max - box.min) * 0.5f).cwiseMax(Eigen::Vector3f::Constant(0.5f));
  // Centre and extent are replaced independently of each other. The extent is a half size: centre
  // x = 1 with extent x = 2 spans -1 to 3.
  const Eigen::Vector3f center = statistic.center ? Eigen::Vector3f(statistic.center->data()) : c;
  const Eigen::Vector3f extent = statistic.extent ? Eigen::Vector3f(statistic.extent->data()) : e;
  return model::WorldBound(center - extent, center + extent);
}

std::vector<vsd2model::PluginDependency> CompileWorldBound::deps() const {
  return {vsd2model::dependency_on<convex::CompileRuntimeConvexHullIndex>(),
          vsd2model::dependency_on<sdf::CompileRuntimeSdfOctreeBounds>()};
}

vsd2model::BuildResult CompileWorldBound::build(vsd2model::BuildContext& context) {
  context.model.add_module(compute_world_bound(context.model, context.world.statistic));
  return {};
}

}  // namespace tarvensim_hl::compile::worldbound
