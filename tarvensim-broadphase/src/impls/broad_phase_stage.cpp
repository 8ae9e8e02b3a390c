#include <memory>
#include <utility>

#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_pairs.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_stage.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_workspace.hpp"
#include "tarvensim_broadphase/impls/stage/geom_size_caches.hpp"
#include "tarvensim_broadphase/impls/stage/held_broad_phase_algorithm.hpp"
#include "tarvensim_broadphase/impls/stage/world_key.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/collider/geom_sizes.hpp"

namespace tarvensim_broadphase::impls::stage {

namespace {

using tarvensim_core::utils::OrderedPair;

std::uint64_t world_key(tarvensim_core::data::InstanceState& world) {
  if (const auto* key = std::as_const(world).try_get<BroadPhaseWorldKey>()) return key->id();
  world.insert(BroadPhaseWorldKey{});
  return world.get<BroadPhaseWorldKey>().id();
}

/// Runs the model's algorithm for one world into `out` (emptied first): the
/// pipeline's pair list itself, rather than a pooled list copied into it.
void run_broad_phase(tarvensim_core::pipeline::StepContext ctx, tarven_utils::mem::object::ObjectPoolsCell& pools,
                     const model::BroadPhaseModel& model, BroadPhaseWorkspace& ws, std::vector<OrderedPair>& out) {
  const auto& store = ctx.model.store();
  const auto& scene = store.get<tarvensim_core::model::scene::LowPhyScene>();
  // Held past the run: a replacement meanwhile does not free it under us.
  const broad_phase::ExecuteBroadPhase& algorithm =
      ctx.pipeline_data.ensure<HeldBroadPhaseAlgorithm>().current(store.get<model::BroadPhaseAlgorithm>());
  const auto& transforms = ctx.world.get<tarvensim_core::data::kinematics::GlobalTransforms>();
  const auto* sizes = ctx.world.try_get<tarvensim_hl::model::collider::GeomSizes>();

  // The records a refresh reads are looked up only for one: most steps find the caches
  // current.
  const std::uint64_t key = world_key(ctx.world);
  if (!geom_size_caches_current(ws, key, sizes)) {
    const interface::ShapeBoundAssets assets = model::shape_bound_assets(store);
    const GeomSizeContext size_ctx{
        scene, store.get<tarvensim_hl::model::apparent::ApparentModel>(), sizes, model, assets, key, false};
    if (update_geom_size_caches(ws, size_ctx)) ws.world_bounds.clear();
  }
  const bool own_bounds = sizes != nullptr;

  const broad_phase::SceneQuerier querier{
      interface::GlobalTransformPoses{transforms.transforms},
      interface::LinkQuerier{scene.links, scene.mocaps, own_bounds ? ws.node_local_bounds : model.node_local_bounds,
                             model.root_nodes},
      interface::QueryCollider{scene.colliders, scene.links.size(),
                               own_bounds ? ws.collider_local_bounds : model.collider_local_bounds},
  };
  broad_phase::BroadPhaseContext bp_ctx{
      scene.shape_axis, querier,      model.infinite_colliders, pools, ws.grid, ws.bvh_tree, ws.acceleration_kind,
      ws.world_bounds,  own_bounds ? ws.root_collider_grid : model.root_collider_grid,         out,
  };
  // The workspace's copy and the ray-cast sensors read the tree; nothing else does.
  bp_ctx.fit_tree = model.report_flags.workspace || model.rays_read_tree;
  algorithm.execute(bp_ctx);
}

}  // namespace

void BroadPhase::run_with_mems(const tarvensim_core::pipeline::StepContext& ctx,
                               tarven_utils::mem::object::ObjectPoolsCell& pools) const {
  auto& data = ctx.pipeline_data.data;
  BroadPhasePairs& pairs = ctx.pipeline_data.ensure<BroadPhasePairs>();
  BroadPhaseWorkspace* ws = data.try_get_mut<BroadPhaseWorkspace>();
  if (ws == nullptr) {
    BroadPhaseWorkspace fresh;
    fresh.prepare_for_model(ctx.model);
    data.insert(std::move(fresh));
    ws = data.try_get_mut<BroadPhaseWorkspace>();
  }
  const auto& options = ctx.model.store().get<tarvensim_core::model::options::Options>();
  // Looked up once per step: the run reads the same module.
  const auto& model = ctx.model.store().get<model::BroadPhaseModel>();
  const bool keep = model.report_flags.pairs || !(options.disable_constraints || options.disable_contacts);
  pairs.pairs.clear();
  run_broad_phase(ctx, pools, model, *ws, pairs.pairs);
  if (!keep) pairs.pairs.clear();
}

void BroadPhaseReportStage::run(const tarvensim_core::pipeline::StepContext& ctx) const {
  const auto& flags = ctx.model.store().get<model::BroadPhaseModel>().report_flags;
  auto& data = ctx.pipeline_data.data;
  if (flags.workspace) {
    const BroadPhaseWorkspace& ws = data.get<BroadPhaseWorkspace>();
    ctx.world.insert_boxed(std::unique_ptr<tarvensim_core::plugin::AnyData>(new BroadPhaseWorkspace(ws)));
  } else if (ctx.world.contains<BroadPhaseWorkspace>()) {
    // Every step without reports: `contains` is one array load, while `remove`
    // searches the hash map even for an absent record.
    ctx.world.remove<BroadPhaseWorkspace>();
  }
  if (flags.pairs) {
    const BroadPhasePairs& pairs = ctx.pipeline_data.ensure<BroadPhasePairs>();
    ctx.world.insert_boxed(std::unique_ptr<tarvensim_core::plugin::AnyData>(new BroadPhasePairs(pairs)));
  } else if (ctx.world.contains<BroadPhasePairs>()) {
    ctx.world.remove<BroadPhasePairs>();
  }
}

}  // namespace tarvensim_broadphase::impls::stage
