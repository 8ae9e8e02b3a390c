/*
 * Turns a loaded scene description and its assets into a compiled model. Mesh assets are cooked
 * first, geoms are then fitted with primitives, and a set of build steps works on a shared context
 * that joins the model, the pipeline builder and the scene. Keyframes are checked against the
 * built model before the finished pipeline and the scene's visuals are added to it. The first
 * failure ends the compile as a `LoadError::Compile`, and the partly filled model, a local, goes
 * with it.
 */
#include "tarvensim/compiler/compile_vsd.hpp"

#include "tarvensim/plugins/camera/compile_cameras.hpp"
#include "tarvensim/plugins/gravcomp/gravity_compensation.hpp"
#include "tarvensim/plugins/lights/compile_lights.hpp"
#include "tarvensim/plugins/pickdrag/pick_drag_plugin.hpp"
#include "tarvensim_actuator/builder/actuator_model_builder.hpp"
#include "tarvensim_broadphase/impls/builder/broadphase_model_builder.hpp"
#include "tarvensim_collision/builder/contact_model_builder.hpp"
#include "tarvensim_conveyor/conveyor_model_builder.hpp"
#include "tarvensim_equality/builder/equality_constraints_builder.hpp"
#include "tarvensim_hl/asset/mesh_model_set.hpp"
#include "tarvensim_hl/compile/mesh2prim/obtain_primitive_geom_from_mesh.hpp"
#include "tarvensim_hl/compile/worldbound/compile_world_bound.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "tarvensim_hl/sites/compile_sites.hpp"
#include "tarvensim_hl/vsd2model/build_context.hpp"
#include "tarvensim_hl/vsd2model/compile_world.hpp"
#include "tarvensim_sensors/builder/sensor_model_builder.hpp"
#include "tarvensim_tendon/builder/tendon_model_builder.hpp"

namespace tarvensim::compiler {

using common_compiler::error::LoadError;
using tarvensim_core::model::Model;
using tarvensim_hl::vsd2model::PluginSet;

// The list does not stand on its own: `CompileLights` names `CompileLinkTree` as a dependency, and
// no step of that name is added here. What a step needs to find already built belongs in its
// `deps()`, not in its place in this list. `clouds` is moved into its step, so a table serves one
// registration.
void register_feature_steps(PluginSet& steps, plugins::gaussian_splat::model::CloudTable clouds) {
  steps.add_plugin(plugins::gaussian_splat::builder::CompileGaussianSplats(std::move(clouds)));
  steps.add_plugin(tarvensim_broadphase::impls::builder::BroadphaseModelBuilder{});
  steps.add_plugin(tarvensim_collision::builder::ContactModelBuilder{});
  steps.add_plugin(plugins::gravcomp::GravityCompensationPlugin{});
  steps.add_plugin(plugins::pickdrag::PickDragPlugin{});
  steps.add_plugin(plugins::camera::CompileCameras{});
  steps.add_plugin(plugins::lights::CompileLights{});
  steps.add_plugin(tarvensim_sites::builder::CompileSites{});
  steps.add_plugin(tarvensim_actuator::builder::ActuatorModelBuilder{});
  steps.add_plugin(tarvensim_equality::builder::EqualityConstraintsBuilder{});
  steps.add_plugin(tarvensim_tendon::builder::TendonModelBuilder{});
  steps.add_plugin(tarvensim_sensors::builder::SensorModelBuilder{});
  steps.add_plugin(tarvensim_conveyor::ConveyorModelBuilder{});
}

void register_model_steps(PluginSet& steps) {
  tarvensim_hl::vsd2model::register_core_steps(steps);
  steps.add_plugin(tarvensim_hl::compile::worldbound::CompileWorldBound{});
}

std::expected<Model, LoadError> compile_loaded(velkora_scene_descriptor::World world, loader::AssetLoadOutput assets,
                                               plugins::gaussian_splat::model::CloudTable clouds) {
  // Brings the `CompileError` of cooking, fitting and building into one form; the keyframe check
  // further down already yields a string and wraps it itself.
  const auto failed = [](const tarvensim_hl::vsd2model::CompileError& error) {
    return std::unexpected(LoadError{LoadError::Compile{error.message()}});
  };
  // Takes the hierarchy before fitting changes it, and consumes `assets`; whatever later code
  // needs of them has to come out of `cooked`.
  auto cooked = tarvensim_hl::vsd2model::cook_mesh_assets(std::move(assets), world.simulate_option, world.hierarchy,
                                                          tarvensim_hl::vsd2model::ProgressReporter{});
  if (!cooked) return failed(cooked.error());
  // Cooking saw the geoms as written; the steps see the fitted primitives.
  if (auto fitted = tarvensim_hl::compile::mesh2prim::obtain_primitive_geom_from_mesh(world.hierarchy, cooked->canonical);
      !fitted) {
    return failed(fitted.error());
  }

  PluginSet steps;
  register_feature_steps(steps, std::move(clouds));

  Model model = Model::default_model();
  model.add_module(std::move(cooked->hfields));
  // `canonical` is moved away here, so the primitive fitting above, which reads it, cannot come
  // after this line.
  model.add_module(tarvensim_hl::asset::MeshModelSet(std::move(cooked->canonical), std::move(cooked->metadata)));
  auto pipeline = tarvensim_hl::pipeline::PipelineBuilder::default_builder();
  tarvensim_hl::vsd2model::BuildContext context{model, pipeline, world, std::move(cooked->artifacts)};
  register_model_steps(steps);
  if (auto built = tarvensim_hl::vsd2model::build_plugins(std::move(steps), context); !built) {
    return failed(built.error());
  }
  // Needs the model as the steps leave it, hence its place after `build_plugins`.
  if (auto checked = check_keyframes(world, model); !checked) {
    return std::unexpected(LoadError{LoadError::Compile{std::move(checked.error())}});
  }
  // Finishing consumes the builder, so it waits until the steps, which reach it through `context`,
  // are done.
  model.add_module(std::move(pipeline).finish());
  model.add_module(Visuals(world.visual));
  if (world.source_path) model.add_module(FileInfo(*world.source_path));
  return model;
}

}  // namespace tarvensim::compiler
