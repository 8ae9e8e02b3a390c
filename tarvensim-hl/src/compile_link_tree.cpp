/*
 * Builds the link tree and the low-level physics scene, then hands the results to the model as
 * modules. Data runs in one direction: the apparent model gives the initial link poses, both go
 * into the low-level scene together with the inertias, and that scene gives the subtree model. An
 * error from either builder ends the step before its first add_module call.
 */
#include "tarvensim_hl/compile/linktree/compile_link_tree.hpp"

#include "tarvensim_core/model/subtree/subtree_model.hpp"
#include "tarvensim_hl/compile/linktree/build_apparent_model.hpp"
#include "tarvensim_hl/compile/linktree/low_phy_scene.hpp"
#include "tarvensim_hl/compile/options/compile_solver_options.hpp"
#include "tarvensim_hl/compute/link_poses.hpp"

namespace tarvensim_hl::compile::linktree {

// The solver options are thus already in the model when the low-level scene is built from the
// context.
std::vector<vsd2model::PluginDependency> CompileLinkTree::deps() const {
  return {vsd2model::dependency_on<options::CompileSolverOptions>()};
}

vsd2model::BuildResult CompileLinkTree::build(vsd2model::BuildContext& context) {
  // The mesh store is added by the cooking step before any compile step runs; a
  // model assembled without it has no meshes to weigh.
  const asset::MeshModelSet no_meshes;
  const auto* meshes = context.model.store().try_get<asset::MeshModelSet>();
  auto apparent = build_apparent_model(context.world, meshes ? *meshes : no_meshes);
  if (!apparent) return std::unexpected(std::move(apparent.error()));
  std::vector<model::Pose> poses = compute::compute_link_poses(apparent->model);
  auto low = build_low_phy_scene(apparent->model, poses, apparent->inertias, context);
  if (!low) return std::unexpected(std::move(low.error()));
  // Built while the scene and link inertias are still in place. The calls below move them out, so
  // anything else derived from them also belongs above that point.
  tarvensim_core::model::subtree::SubtreeModel subtree(low->scene, low->link_inertias);

  tarvensim_core::model::Model& model = context.model;
  model.add_module(std::move(apparent->model));
  model.add_module(std::move(apparent->inertias));
  model.add_module(std::move(low->scene));
  model.add_module(std::move(low->link_inertias));
  model.add_module(model::link::InitialLinkWorldPoses(std::move(poses)));
  model.add_module(std::move(subtree));
  model.add_module(std::move(low->joint_armatures));
  model.add_module(std::move(low->joint_friction_losses));
  model.add_module(std::move(low->phys_materials));
  return {};
}

}  // namespace tarvensim_hl::compile::linktree
