#pragma once

// The render assets of a compiled model: one bundle of meshes and materials per geometry,
// registered with the asset server, and the texture and name tables that spawning and the
// panels read. Made once per spawned scene, before any visual entity exists.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app_framework/asset/asset_path.hpp"
#include "app_framework/asset/asset_server.hpp"
#include "render_toolkit/env_prefilter/pending_env_entry.hpp"
#include "render_toolkit/io/texture.hpp"
#include "tarvenapp/io/render/render_assets_error.hpp"
#include "tarvenapp/io/render/render_mesh_bundles.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvenapp::loader {

using app_framework::asset::UntypedAssetId;

struct SceneRenderAssets {
  /// One per geometry of the model, in geometry order.
  std::vector<io::render::RenderMeshBundles> bundles;
  /// Texture name → image and kind (a skybox image has kind `Skybox`); the environment
  /// maps under "diff_env_map" and "spec_env_map".
  std::map<std::string, render_toolkit::io::texture::TextureHandle> named_textures;
  /// The textures written at run time, with their atlas grids.
  std::map<std::string, render_toolkit::io::texture::DynamicTextureEntry> texture_table;
  /// Material asset → the name of the material it was made for.
  std::map<UntypedAssetId, std::string> material_names;
  /// Mesh asset → the decimal id of the canonical mesh it was converted from.
  std::map<UntypedAssetId, std::string> mesh_names;
  /// Image of a run-time texture → the material assets whose material names it.
  std::map<UntypedAssetId, std::vector<UntypedAssetId>> materials_by_texture;
  /// An HDR environment waiting for the prefilter.
  std::optional<render_toolkit::env_prefilter::PendingEnvEntry> pending_env;
};

/// The render assets of `model` for `world_count` worlds. Textures are read relative to
/// `base_path`; `simplify` simplifies mesh-set meshes before upload. Primitives use the
/// shared unit cube and sphere, or a mesh of their own (planes, capsules, cylinders),
/// with the axis along +Y; mesh geometries convert each canonical mesh once; height
/// fields get their surface. A geometry whose mesh source is not loaded is logged and
/// keeps its place with an empty bundle. The first error ends the call.
std::expected<SceneRenderAssets, io::render::RenderAssetsError> create_render_assets(
    const tarvensim_core::model::Model& model, app_framework::asset::AssetServer& asset_server, bool simplify,
    const app_framework::asset::AssetPath& base_path, std::uint32_t world_count);

}  // namespace tarvenapp::loader
