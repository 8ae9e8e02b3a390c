#include "motion_planner/collision_checker/planning_broad_phase_run.hpp"

#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"

namespace motion_planner::collision_checker {

void run_planning_broad_phase(const tarvensim_core::model::Model& model,
                              const tarvensim_broadphase::broad_phase::ExecuteBroadPhase& algorithm,
                              std::span<const velkora_math::spatial::transform::PluckerTransform> transforms,
                              tarvensim_broadphase::impls::stage::BroadPhaseWorkspace& workspace,
                              std::vector<tarvensim_core::utils::OrderedPair>& pairs) {
  namespace bp = tarvensim_broadphase;
  const auto& store = model.store();
  const auto& scene = store.get<tarvensim_core::model::scene::LowPhyScene>();
  const auto& bp_model = store.get<bp::impls::model::BroadPhaseModel>();
  const bp::broad_phase::SceneQuerier querier{
      bp::interface::GlobalTransformPoses{transforms},
      bp::interface::LinkQuerier{scene.links, scene.mocaps, bp_model.node_local_bounds, bp_model.root_nodes},
      bp::interface::QueryCollider{scene.colliders, scene.links.size(), bp_model.collider_local_bounds},
  };
  bp::broad_phase::BroadPhaseContext context{
      scene.shape_axis,        querier,          bp_model.infinite_colliders, tarven_utils::mem::MEM_POOL(),
      workspace.grid,          workspace.bvh_tree, workspace.acceleration_kind, workspace.world_bounds,
      bp_model.root_collider_grid, pairs,
  };
  algorithm.execute(context);
}

}  // namespace motion_planner::collision_checker
