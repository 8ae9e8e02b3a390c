#pragma once

// Fetching the asset files a scene names, for its compilation.

#include <expected>
#include <filesystem>

#include "common_compiler/error.hpp"
#include "tarven_utils/asset.hpp"
#include "tarvensim/loader/byte_map.hpp"
#include "tarvensim_hl/vsd2model/cook_mesh_assets.hpp"
#include "velkora_scene_descriptor/assets.hpp"

namespace tarvensim::loader {

using tarvensim_hl::vsd2model::AssetLoadOutput;
using HFieldSet = tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>;

/// The asset loader of the scene loaders: reads the asset files of a scene relative
/// to its directory (the empty path stands for the working directory).
struct Loader {
  std::filesystem::path source_dir;

  /// Reads and parses every mesh file (all files before any parse), then reads and
  /// converts every height field; the first failure ends the call. The materials
  /// and textures tables pass through; the sky box and Gaussian clouds are dropped.
  std::expected<AssetLoadOutput, common_compiler::error::LoadError> load_asset(
      velkora_scene_descriptor::assets::AssetSpecs assets) &&;
};

/// As `Loader::load_asset`, with the file contents fetched by the caller: entries are
/// taken out of `buffers` as they are used, the others stay.
std::expected<AssetLoadOutput, common_compiler::error::LoadError> load_asset_from_buf(
    velkora_scene_descriptor::assets::AssetSpecs assets, ByteMap& buffers, std::filesystem::path base_dir);

}  // namespace tarvensim::loader
