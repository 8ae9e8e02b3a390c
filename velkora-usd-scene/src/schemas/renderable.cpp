#include <string>
#include <vector>

#include "usd/path.hpp"
#include "velkora_usd_scene/schemas/geometry.hpp"

namespace velkora_usd_scene {

// Computed visibility first: "invisible" on the prim or any ancestor hides it, and its
// purpose is then not looked at. Otherwise the nearest authored "purpose" decides; only
// "guide" keeps it from rendering ("default", "render", "proxy" and any other text render).
std::expected<bool, MessageError> is_renderable(const UsdStage& stage, std::string_view prim_path) {
  std::vector<std::string> chain;
  for (std::string path = usd::prim_path_of(prim_path); path != "/"; path = usd::parent_path(path))
    chain.push_back(path);
  for (const std::string& path : chain) {
    auto visibility = stage.attribute(path, "visibility");
    if (!visibility) return std::unexpected(visibility.error());
    auto value = token_or_string_attribute(*visibility);
    if (!value) return std::unexpected(value.error());
    if (*value == "invisible") return false;
  }
  for (const std::string& path : chain) {
    auto purpose = stage.attribute(path, "purpose");
    if (!purpose) return std::unexpected(purpose.error());
    auto value = token_or_string_attribute(*purpose);
    if (!value) return std::unexpected(value.error());
    if (*value) return **value != "guide";
  }
  return true;
}

}  // namespace velkora_usd_scene
