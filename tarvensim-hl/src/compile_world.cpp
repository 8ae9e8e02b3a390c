/*
 * Compiles a scene description into a model. Mesh assets are cooked, primitives are fitted on a
 * copy of the scene, and the plugin steps then fill the model and the pipeline from that copy. The
 * core steps join the caller's feature steps in one set and are built together. An error in any of
 * these stages is passed to the caller in place of a model.
 */
#include "tarvensim_hl/vsd2model/compile_world.hpp"

#include "tarven_utils/asset.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "tarvensim_hl/asset/mesh_model_set.hpp"
#include "tarvensim_hl/compile/convex/compile_runtime_convex_hull_index.hpp"
#include "tarvensim_hl/compile/linktree/compile_key_frames.hpp"
#include "tarvensim_hl/compile/linktree/compile_link_tree.hpp"
#include "tarvensim_hl/compile/mesh2prim/obtain_primitive_geom_from_mesh.hpp"
#include "tarvensim_hl/compile/options/compile_solver_options.hpp"
#include "tarvensim_hl/compile/sdf/compile_runtime_sdf_octree_bounds.hpp"
#include "tarvensim_hl/vsd2model/cook_mesh_assets.hpp"

namespace tarvensim_hl::vsd2model {

// The order here is not the order in which the steps must run: the keyframe step is added before
// the link tree step whose scene it reads. The deps() of the steps state what has to come first.
void register_core_steps(PluginSet& steps) {
  steps.add_plugin(compile::options::CompileSolverOptions{});
  steps.add_plugin(compile::linktree::CompileKeyFrames{});
  steps.add_plugin(compile::linktree::CompileLinkTree{});
  steps.add_plugin(compile::convex::CompileRuntimeConvexHullIndex{});
  steps.add_plugin(compile::sdf::CompileRuntimeSdfOctreeBounds{});
}

std::expected<tarvensim_core::model::Model, CompileError> compile_world(const velkora_scene_descriptor::World& world,
                                                                        PluginSet feature_steps,
                                                                        ProgressReporter progress) {
  auto cooked =
      cook_mesh_assets(in_memory_asset_load_output(world.assets), world.simulate_option, world.hierarchy, progress);
  if (!cooked) return std::unexpected(std::move(cooked.error()));
  // The steps see the fitted primitives only.
  velkora_scene_descriptor::World fitted = world;
  // Fitting works on the copy because the caller's world is const. It also reads the canonical
  // meshes, which are moved into the model further down, so it cannot be done later.
  if (auto done = compile::mesh2prim::obtain_primitive_geom_from_mesh(fitted.hierarchy, cooked->canonical); !done) {
    return std::unexpected(std::move(done.error()));
  }

  tarvensim_core::model::Model model = tarvensim_core::model::Model::default_model();
  model.add_module(std::move(cooked->hfields));
  // Added before the steps are built, because the link tree step looks the mesh set up in the
  // model and goes on with an empty one if it is absent.
  model.add_module(asset::MeshModelSet(std::move(cooked->canonical), std::move(cooked->metadata)));
  pipeline::PipelineBuilder pipeline = pipeline::PipelineBuilder::default_builder();
  register_core_steps(feature_steps);
  // The steps add their modules through this context, so their results end up in the model
  // returned below.
  BuildContext context{model, pipeline, fitted, std::move(cooked->artifacts)};
  if (BuildResult built = build_plugins(std::move(feature_steps), context); !built) {
    return std::unexpected(std::move(built.error()));
  }
  // Finishing uses up the builder, so it waits until the steps are done.
  model.add_module(std::move(pipeline).finish());
  return model;
}

}  // namespace tarvensim_hl::vsd2model
