#include "asset_identifier.hpp"

#include <filesystem>
#include <system_error>

#include "usd/layer_stack.hpp"

namespace velkora_usd_scene {

namespace fs = std::filesystem;

std::string create_identifier(const std::string& asset, const std::string& anchor) {
  if (asset.empty()) return asset;
  fs::path anchored = usd::anchor_asset_path(asset, anchor);
  bool is_search_path =
      fs::path(asset).is_relative() && !asset.starts_with("./") && !asset.starts_with("../");
  std::error_code error;
  if (is_search_path && !fs::exists(anchored, error)) return fs::path(asset).lexically_normal().string();
  return anchored.string();
}

}  // namespace velkora_usd_scene
