/*
 * Starts loading the clouds that a model's Gaussian splats refer to and maps each cloud name to
 * its handle; spawn_gaussian_splats later looks its handles up in such a map.
 */
#include "tarvenapp/gsrender/splat_render_assets.hpp"

#include "tarven_utils/path.hpp"
#include "tarvensim/plugins/gaussian_splat/model.hpp"

namespace tarvenapp::gsrender {

namespace af = app_framework;

af::asset::AssetPath cloud_asset_path(const velkora_scene_descriptor::gaussian_splat::GaussianCloudSpec& spec,
                                      const af::asset::AssetPath& base_path) {
  // The path in the spec is joined to the base path and normalized, and the asset source is
  // inherited from the base.
  return {base_path.source, tarven_utils::path::normalize_path(base_path.path / spec.source.path), std::nullopt};
}

GaussianSplatRenderAssets create_gaussian_splat_render_assets(const tarvensim_core::model::Model& model,
                                                              af::asset::AssetServer& asset_server,
                                                              const af::asset::AssetPath& base_path) {
  GaussianSplatRenderAssets assets;
  const auto* splats = model.store().try_get<tarvensim::plugins::gaussian_splat::model::GaussianSplatModel>();
  // A model without Gaussian splat data yields an empty map, not an error.
  if (!splats) return assets;
  for (const auto& [name, spec] : splats->clouds)
    assets.emplace(name, asset_server.load<af::gsplat::GaussianCloud>(cloud_asset_path(spec, base_path).to_string()));
  return assets;
}

}  // namespace tarvenapp::gsrender
