#pragma once

// The asset loader of scene files: bytes to a scene-descriptor World by the file's
// format, with the files the format pulls in (includes, manifests) read from the same
// asset source.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app_framework/asset/asset_server.hpp"
#include "common_compiler/load.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace tarvenapp::io::vsd {

/// The scene readers' file access during one load, through the loader's context: paths
/// are read in the source of the file being loaded.
class ContextLoader final : public common_compiler::AsyncLoad2Buf {
public:
  explicit ContextLoader(app_framework::asset::LoadContext& context) : context_(&context) {}

  /// Fails with the path, "ContextLoader failed to read buffer" and the reader's error.
  std::expected<std::string, tarven_utils::path::PathError> try_load_async(
      const std::filesystem::path& path) const override;
  /// False, with an error logged, when the source is missing.
  bool exists(const std::filesystem::path& path) const override;

private:
  app_framework::asset::LoadContext* context_;
};

struct VsdWorldLoader {
  using Asset = velkora_scene_descriptor::World;
  struct Settings {};

  std::vector<std::string> extensions() const { return {"xml", "urdf", "usd", "usda", "usdc", "json", "vsdb"}; }
  /// Reads the bytes as the format of the path's extension ("URDF" too); any other
  /// extension is handed to the reader, which refuses it.
  std::expected<velkora_scene_descriptor::World, std::string> load(std::span<const std::byte> bytes, const Settings&,
                                                                   app_framework::asset::LoadContext& context) const;
};

}  // namespace tarvenapp::io::vsd

TARVEN_TYPE_NAME(tarvenapp::io::vsd::VsdWorldLoader, "tarvenapp::io::vsd::VsdWorldLoader");
TARVEN_TYPE_NAME(tarvenapp::io::vsd::VsdWorldLoader::Settings, "tarvenapp::io::vsd::VsdWorldLoader::Settings");
