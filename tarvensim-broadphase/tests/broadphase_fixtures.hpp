#pragma once

// Hand-built low-level scenes and a harness that runs a broad-phase algorithm on them.

#include <cstdint>
#include <optional>
#include <vector>

#include "tarven_utils/asset.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_broadphase/broad_phase/execute_broad_phase.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_workspace.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace bp_fixtures {

using tarvensim_core::model::collider::BodyRef;
using tarvensim_core::model::collider::Collider;
using tarvensim_core::model::collider::Shape;
using tarvensim_core::model::scene::LowPhyScene;
using tarvensim_core::utils::OrderedPair;
using velkora_math::spatial::transform::PluckerTransform;

/// A scene with only the world link.
inline LowPhyScene world_only() {
  LowPhyScene scene;
  scene.links.emplace_back();
  return scene;
}

/// Appends a link under `parent`; returns its index.
inline std::uint64_t add_link(LowPhyScene& scene, std::uint64_t parent) {
  const std::uint64_t index = scene.links.size();
  scene.links.emplace_back();
  scene.links.back().parent = parent;
  scene.links[parent].children.push_back(index);
  return index;
}

inline std::uint64_t add_mocap(LowPhyScene& scene) {
  scene.mocaps.emplace_back();
  return scene.mocaps.size() - 1;
}

/// Appends a collider to a link or mocap body; returns its index.
inline std::uint64_t add_collider(LowPhyScene& scene, BodyRef owner, Shape shape,
                                  Eigen::Vector3f translation = Eigen::Vector3f::Zero(),
                                  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity(), float margin = 0.0f) {
  Collider c;
  c.parent = owner;
  c.shape = std::move(shape);
  c.translation = translation;
  c.rotation = rotation;
  c.margin = margin;
  const std::uint64_t index = scene.colliders.size();
  scene.colliders.push_back(c);
  if (owner.kind == tarvensim_core::model::collider::BodyKind::Link) {
    scene.links[owner.index].colliders.push_back(index);
  } else {
    scene.mocaps[owner.index].colliders.push_back(index);
  }
  return index;
}

inline Shape box(float hx, float hy, float hz) { return Shape{Shape::Cuboid{Eigen::Vector3f(hx, hy, hz)}}; }
inline Shape sphere(float r) { return Shape{Shape::Sphere{r}}; }
inline Shape plane() { return Shape{Shape::InfinitePlane{}}; }

/// A model holding the scene and an empty height-field set.
inline tarvensim_core::model::Model model_of(LowPhyScene scene) {
  auto model = tarvensim_core::model::Model::default_model();
  model.add_module(std::move(scene));
  model.add_module(tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>{});
  return model;
}

/// A world-frame placement as a global transform (E = Rᵀ, r = t).
inline PluckerTransform transform_of(const Eigen::Quaternionf& q, const Eigen::Vector3f& t) {
  PluckerTransform x;
  x.rotation = q.toRotationMatrix().transpose();
  x.translation = t;
  return x;
}

/// Runs an algorithm over one model with hand-set node transforms, keeping the
/// workspace between runs as the stage does.
struct Harness {
  explicit Harness(LowPhyScene scene, std::optional<float> margin_override = std::nullopt)
      : model(model_of(std::move(scene))),
        bp(tarvensim_broadphase::impls::model::BroadPhaseModel::create(model.store(), margin_override)),
        transforms(this->scene().links.size() + this->scene().mocaps.size()) {}

  const LowPhyScene& scene() const { return model.store().get<LowPhyScene>(); }

  std::vector<OrderedPair> run(const tarvensim_broadphase::broad_phase::ExecuteBroadPhase& algorithm) {
    const LowPhyScene& s = scene();
    const tarvensim_broadphase::broad_phase::SceneQuerier querier{
        tarvensim_broadphase::interface::GlobalTransformPoses{transforms},
        tarvensim_broadphase::interface::LinkQuerier{s.links, s.mocaps, bp.node_local_bounds, bp.root_nodes},
        tarvensim_broadphase::interface::QueryCollider{s.colliders, s.links.size(), bp.collider_local_bounds},
    };
    std::vector<OrderedPair> pairs;
    tarvensim_broadphase::broad_phase::BroadPhaseContext ctx{
        s.shape_axis, querier,          bp.infinite_colliders, pools, ws.grid, ws.bvh_tree, ws.acceleration_kind,
        ws.world_bounds, bp.root_collider_grid, pairs,
    };
    ctx.fit_tree = fit_tree;
    algorithm.execute(ctx);
    return pairs;
  }

  tarvensim_core::model::Model model;
  tarvensim_broadphase::impls::model::BroadPhaseModel bp;
  std::vector<PluckerTransform> transforms;
  tarvensim_broadphase::impls::stage::BroadPhaseWorkspace ws;
  tarven_utils::mem::object::ObjectPoolsCell pools;
  /// Whether a run fits the tree where its pair search does not read it.
  bool fit_tree = true;
};

}  // namespace bp_fixtures
