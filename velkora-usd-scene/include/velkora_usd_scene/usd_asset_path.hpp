#pragma once

#include <optional>
#include <string>

namespace velkora_usd_scene {

/// An asset attribute's value with where the resolver places it.
struct UsdAssetPath {
  /// The path as authored.
  std::string authored_path;
  /// The resolver's identifier of the path, anchored at the stage's file.
  std::string identifier;
  /// The file the identifier resolves to, when there is one.
  std::optional<std::string> resolved_path;

  bool operator==(const UsdAssetPath&) const = default;
};

}  // namespace velkora_usd_scene
