#pragma once

// Fetching the asset files a scene names, for its compilation.

#include <expected>
#include <filesystem>

#include "common_compiler/error.hpp"
#include "tarven_utils/asset.hpp"
#include "tarvensim/loader/byte_map.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "velkora_scene_descriptor/assets.hpp"

namespace tarvensim::loader {

using HFieldSet = tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>;

/// The asset loader of the scene loaders: reads the asset files of a scene relative
/// to its directory (the empty path stands for the working directory).
struct Loader {
  std::filesystem::path source_dir;

  /// Reads and converts the scene's height fields (in name order); the first failure
  /// ends the call.
  std::expected<HFieldSet, common_compiler::error::LoadError> load_asset(
      velkora_scene_descriptor::assets::AssetSpecs assets) &&;
};

/// As `Loader::load_asset`, with the file contents fetched by the caller: entries are
/// taken out of `buffers` as they are used, the others stay.
std::expected<HFieldSet, common_compiler::error::LoadError> load_asset_from_buf(
    velkora_scene_descriptor::assets::AssetSpecs assets, ByteMap& buffers, std::filesystem::path base_dir);

}  // namespace tarvensim::loader
