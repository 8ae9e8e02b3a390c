#pragma once

// The one entry that turns a scene descriptor into a steppable model.

#include <concepts>
#include <expected>
#include <utility>

#include "common_compiler/error.hpp"
#include "tarvensim/compiler/visuals.hpp"
#include "tarvensim/compiler/world_values.hpp"
#include "tarvensim/loader/asset_loader.hpp"
#include "tarvensim/plugins/gaussian_splat/builder.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_hl/vsd2model/plugin_set.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace tarvensim::compiler {

/// An asset loader: consumed by one call that turns the scene's asset tables into
/// the loaded meshes and height fields, or fails.
template <class L>
concept LoadAsset = requires(L loader, velkora_scene_descriptor::assets::AssetSpecs assets) {
  {
    std::move(loader).load_asset(std::move(assets))
  } -> std::same_as<std::expected<loader::AssetLoadOutput, common_compiler::error::LoadError>>;
};

/// Registers the compile steps of every feature: Gaussian splats (holding the
/// scene's cloud table `clouds`), broad phase, contacts, gravity compensation,
/// pick-and-drag, cameras, lights, sites, actuators, equality constraints,
/// tendons, sensors and conveyors.
void register_feature_steps(tarvensim_hl::vsd2model::PluginSet& steps,
                            plugins::gaussian_splat::model::CloudTable clouds);

/// Registers the core steps: solver options, link tree, keyframes, the run-time hull
/// and SDF indexes and the world bound.
void register_model_steps(tarvensim_hl::vsd2model::PluginSet& steps);

/// The part of `compile_vsd` after the assets are loaded: cooks the meshes the geoms
/// need, fits primitive shapes to mesh-named primitive geoms, adds `MeshModelSet` and
/// the height fields, builds the steps with the cooked shapes and adds `Pipelines`,
/// `Visuals` and `FileInfo`; keyframes are checked against the compiled scene
/// (`check_keyframes`); `clouds` is the scene's Gaussian-cloud table, taken out
/// of the world.
std::expected<tarvensim_core::model::Model, common_compiler::error::LoadError> compile_loaded(
    velkora_scene_descriptor::World world, loader::AssetLoadOutput assets,
    plugins::gaussian_splat::model::CloudTable clouds);

/// Checks the values of the world (`check_world_values`) and the Gaussian-splat
/// references, loads the assets through `asset_loader`
/// (a failure reads "Asset loading failed: {}"), cooks the meshes (a failure reads
/// "Mesh cooking failed: {}"), builds every compile step after
/// the steps it depends on and adds `Pipelines`, `Visuals` and, for a world read
/// from a file, `FileInfo`. Every failure is a `Compile` error with the failure's
/// text; nothing of a failed compilation escapes.
template <LoadAsset L>
std::expected<tarvensim_core::model::Model, common_compiler::error::LoadError> compile_vsd(
    velkora_scene_descriptor::World world, L asset_loader) {
  using common_compiler::error::LoadError;
  if (auto checked = check_world_values(world); !checked) {
    return std::unexpected(LoadError{LoadError::Compile{std::move(checked.error())}});
  }
  auto clouds = std::exchange(world.assets.gaussian_clouds, {});
  if (auto checked = plugins::gaussian_splat::builder::CompileGaussianSplats::validate_references(world.hierarchy,
                                                                                                  clouds);
      !checked) {
    return std::unexpected(LoadError{LoadError::Compile{std::move(checked.error())}});
  }
  auto assets = std::exchange(world.assets, {});
  auto loaded = std::move(asset_loader).load_asset(std::move(assets));
  if (!loaded) {
    return std::unexpected(LoadError{LoadError::Compile{"Asset loading failed: " + loaded.error().message()}});
  }
  return compile_loaded(std::move(world), std::move(*loaded), std::move(clouds));
}

}  // namespace tarvensim::compiler
