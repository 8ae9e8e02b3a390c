#include "app_framework/asset/asset_path.hpp"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "tarven_utils/path.hpp"

namespace app_framework::asset {

std::expected<AssetPath, AssetPathError> AssetPath::parse(std::string_view text) {
  AssetPath out;
  std::string_view rest = text;
  if (const std::size_t scheme = rest.find("://"); scheme != std::string_view::npos) {
    out.source = std::string(rest.substr(0, scheme));
    if (out.source.empty()) return std::unexpected(AssetPathError{fmt::format("Asset path \"{}\" has an empty source name", text)});
    rest.remove_prefix(scheme + 3);
  }
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    out.label = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  std::string path(rest);
  std::ranges::replace(path, '\\', '/');
  out.path = tarven_utils::path::normalize_path(path);
  if (out.path.empty() || out.path == ".")
    return std::unexpected(AssetPathError{fmt::format("Asset path \"{}\" names no file", text)});
  return out;
}

std::string AssetPath::to_string() const {
  std::string out = source.empty() ? std::string() : source + "://";
  out += path.generic_string();
  if (label) out += "#" + *label;
  return out;
}

std::string AssetPath::extension() const {
  std::string ext = path.extension().string();
  // The dot goes and the case is folded, so "a.PNG" gives "png" and "a.tar.gz" gives "gz".
  if (!ext.empty()) ext.erase(0, 1);
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// Looks only at the first component, so it relies on a path normalised as parse leaves it.
bool AssetPath::leaves_root() const {
  return path.is_absolute() || (!path.empty() && *path.begin() == "..");
}

}  // namespace app_framework::asset
