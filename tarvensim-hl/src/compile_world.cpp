#include "tarvensim_hl/vsd2model/compile_world.hpp"

#include "tarven_utils/asset.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "tarvensim_hl/compile/linktree/compile_key_frames.hpp"
#include "tarvensim_hl/compile/linktree/compile_link_tree.hpp"
#include "tarvensim_hl/compile/options/compile_solver_options.hpp"

namespace tarvensim_hl::vsd2model {

void register_core_steps(PluginSet& steps) {
  steps.add_plugin(compile::options::CompileSolverOptions{});
  steps.add_plugin(compile::linktree::CompileKeyFrames{});
  steps.add_plugin(compile::linktree::CompileLinkTree{});
}

std::expected<tarvensim_core::model::Model, CompileError> compile_world(const velkora_scene_descriptor::World& world,
                                                                        PluginSet feature_steps) {
  tarvensim_core::model::Model model = tarvensim_core::model::Model::default_model();
  model.add_module(tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>{});
  pipeline::PipelineBuilder pipeline = pipeline::PipelineBuilder::default_builder();
  register_core_steps(feature_steps);
  BuildContext context{model, pipeline, world};
  if (BuildResult built = build_plugins(std::move(feature_steps), context); !built) {
    return std::unexpected(std::move(built.error()));
  }
  model.add_module(std::move(pipeline).finish());
  return model;
}

}  // namespace tarvensim_hl::vsd2model
