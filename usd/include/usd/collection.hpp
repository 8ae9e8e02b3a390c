#pragma once

// Collections authored on a prim ("collection:<name>:includes", ":excludes",
// ":expansionRule", ":includeRoot") and the paths they hold.

#include <optional>
#include <string>
#include <vector>

#include "usd/stage.hpp"

namespace usd {

struct Collection {
  std::vector<std::string> includes;
  std::vector<std::string> excludes;
  /// "explicitOnly", "expandPrims" (when not authored) or "expandPrimsAndProperties".
  std::string expansion_rule = "expandPrims";
  bool include_root = false;

  /// Whether `path` is a member: the nearest include or exclude at or above it decides
  /// (an exclude wins over an include of the same path); explicitOnly takes only the
  /// listed paths, expandPrims also the prims below them, expandPrimsAndProperties also
  /// their properties. With includeRoot, "/" counts as included.
  bool contains(const std::string& path) const;
};

/// The collection `name` of the prim at `prim_path`; none when the prim authors none of
/// its properties.
std::optional<Collection> find_collection(const Stage& stage, const std::string& prim_path, const std::string& name);

}  // namespace usd
