#pragma once

#include <string>
#include <string_view>

namespace velkora_usd_scene {

/// One prim of a stage, named by its path.
struct PrimRef {
  /// Keeps the prim part of any path: /World/Body.physics:mass names /World/Body.
  explicit PrimRef(std::string_view path);

  std::string path;

  bool operator==(const PrimRef&) const = default;
};

}  // namespace velkora_usd_scene
