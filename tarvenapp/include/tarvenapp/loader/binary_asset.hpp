#pragma once

// A file's raw bytes as an asset, for the files a scene references.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "app_framework/asset/asset_server.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::loader {

struct BinaryAsset {
  std::vector<std::byte> bytes;
};

/// Loads any file as `BinaryAsset`. It names no extensions, so only loads that ask for
/// `BinaryAsset` by type use it.
struct BianryAssetLoader {
  using Asset = BinaryAsset;
  struct Settings {};

  std::vector<std::string> extensions() const { return {}; }
  std::expected<BinaryAsset, std::string> load(std::span<const std::byte> bytes, const Settings&,
                                               app_framework::asset::LoadContext&) const {
    return BinaryAsset{{bytes.begin(), bytes.end()}};
  }
};

}  // namespace tarvenapp::loader

TARVEN_TYPE_NAME(tarvenapp::loader::BinaryAsset, "tarvenapp::loader::BinaryAsset");
TARVEN_TYPE_NAME(tarvenapp::loader::BianryAssetLoader, "tarvenapp::loader::BianryAssetLoader");
TARVEN_TYPE_NAME(tarvenapp::loader::BianryAssetLoader::Settings, "tarvenapp::loader::BianryAssetLoader::Settings");
