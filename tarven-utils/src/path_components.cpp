/*
 * Splits a path's text into components and joins them back without touching the file system, so a
 * round trip leaves single separators and no trailing one except the root's.
 */
#include "path_components.hpp"

#include <string_view>

namespace tarven_utils::path {

std::vector<Component> components(const std::filesystem::path& path) {
  const std::string_view text = path.native();
  std::vector<Component> parts;
  std::size_t pos = 0;
  if (!text.empty() && text.front() == '/') parts.push_back({ComponentKind::Root, {}});
  // The step past the last piece takes pos beyond the size and ends the loop; "/a//b" gives Root,
  // "a" and "b", its empty pieces being skipped.
  while (pos <= text.size()) {
    std::size_t end = text.find('/', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(pos, end - pos);
    pos = end + 1;
    if (piece.empty()) continue;
    if (piece == ".") {
      if (parts.empty()) parts.push_back({ComponentKind::CurDir, {}});
    } else if (piece == "..") {
      parts.push_back({ComponentKind::ParentDir, {}});
    } else {
      parts.push_back({ComponentKind::Normal, std::string(piece)});
    }
  }
  return parts;
}

std::filesystem::path join_components(const std::vector<Component>& parts) {
  std::string text;
  for (const Component& part : parts) {
    // The root brings its own separator, so "a" after it gives "/a" and not "//a".
    if (!text.empty() && text.back() != '/') text += '/';
    switch (part.kind) {
      case ComponentKind::Root: text += '/'; break;
      case ComponentKind::CurDir: text += '.'; break;
      case ComponentKind::ParentDir: text += ".."; break;
      case ComponentKind::Normal: text += part.name; break;
    }
  }
  return text;
}

}  // namespace tarven_utils::path
