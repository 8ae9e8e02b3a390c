#pragma once

// The Gaussian clouds of a compiled model, loaded once per scene and shared by the splat
// entities of every world.

#include <map>
#include <string>

#include "app_framework/asset/asset_path.hpp"
#include "app_framework/asset/asset_server.hpp"
#include "app_framework/asset/handle.hpp"
#include "app_framework/gsplat/gaussian_cloud.hpp"
#include "tarvensim_core/model/model.hpp"
#include "velkora_scene_descriptor/gaussian_splat.hpp"

namespace tarvenapp::gsrender {

/// Cloud asset name → handle of its loading cloud.
using GaussianSplatRenderAssets = std::map<std::string, app_framework::asset::Handle<app_framework::gsplat::GaussianCloud>>;

/// The cloud's file relative to the scene's folder `base_path`, normalised lexically
/// ("." dropped, ".." folding the name before it), in `base_path`'s source, no label.
app_framework::asset::AssetPath cloud_asset_path(const velkora_scene_descriptor::gaussian_splat::GaussianCloudSpec& spec,
                                                 const app_framework::asset::AssetPath& base_path);

/// One load per cloud of the model's `GaussianSplatModel`; empty without one. The server
/// must know the cloud asset type (the framework's splat plug-in registers it).
GaussianSplatRenderAssets create_gaussian_splat_render_assets(const tarvensim_core::model::Model& model,
                                                              app_framework::asset::AssetServer& asset_server,
                                                              const app_framework::asset::AssetPath& base_path);

}  // namespace tarvenapp::gsrender
