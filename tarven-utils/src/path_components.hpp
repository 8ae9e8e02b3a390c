#pragma once

// A path split the way the path operations see it: an optional root, then names,
// "." and "..". Splitting drops repeated and trailing separators and every "."
// except one that starts a relative path.

#include <filesystem>
#include <string>
#include <vector>

namespace tarven_utils::path {

enum class ComponentKind { Root, CurDir, ParentDir, Normal };

struct Component {
  ComponentKind kind;
  std::string name;  // the text of a Normal component

  bool operator==(const Component&) const = default;
};

std::vector<Component> components(const std::filesystem::path& path);

/// The path of `parts`, joined with "/".
std::filesystem::path join_components(const std::vector<Component>& parts);

}  // namespace tarven_utils::path
