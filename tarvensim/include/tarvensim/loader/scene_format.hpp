#pragma once

// The model source formats the scene loaders read, recognised by file extension.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tarvensim::loader {

enum class SceneFormat : std::uint8_t {
  Mjcf = 0,
  Urdf = 1,
  Usd = 2,
  /// A scene-descriptor or composition file in JSON.
  Vsd = 3,
  /// The same in MessagePack.
  Vsdb = 4,
};

namespace scene_format {

/// The format named by the exact extension of the final path component (the text after
/// its last dot; a name whose only dot leads has none): "xml", "urdf" or "URDF", "usd",
/// "usda" or "usdc", "json", "vsdb". Anything else, case included, names none.
std::optional<SceneFormat> from_path(const std::filesystem::path& path);

}  // namespace scene_format

}  // namespace tarvensim::loader
