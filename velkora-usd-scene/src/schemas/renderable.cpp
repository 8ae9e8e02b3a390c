#include <string>
#include <vector>

#include "usd/path.hpp"
#include "usd/stage.hpp"
#include "velkora_usd_scene/attribute_readers.hpp"
#include "velkora_usd_scene/usd_attribute.hpp"
#include "velkora_usd_scene/usd_stage.hpp"
#include "velkora_usd_scene/schemas/geometry.hpp"

namespace velkora_usd_scene {

namespace {

// The ancestors are followed by their parent links and their attributes made only where
// they exist: a path names every ancestor, so each lookup by path would cost the depth,
// and the prims of a deep tree its square.
AttributeRead<std::string> authored_token(const UsdStage& stage, const usd::Prim& prim, const std::string& name) {
  if (prim.property(name) == nullptr) return std::nullopt;
  return token_or_string_attribute(UsdAttribute(stage.stage(), prim, name));
}

}  // namespace

// Computed visibility first: "invisible" on the prim or any ancestor hides it, and its
// purpose is then not looked at. Otherwise the nearest authored "purpose" decides; only
// "guide" keeps it from rendering ("default", "render", "proxy" and any other text render).
std::expected<bool, MessageError> is_renderable(const UsdStage& stage, std::string_view prim_path) {
  auto prim = stage.find_prim(usd::prim_path_of(prim_path));
  if (!prim) return std::unexpected(prim.error());
  std::vector<const usd::Prim*> chain;
  for (const usd::Prim* ancestor = *prim; ancestor->parent != nullptr; ancestor = ancestor->parent)
    chain.push_back(ancestor);
  for (const usd::Prim* ancestor : chain) {
    auto value = authored_token(stage, *ancestor, "visibility");
    if (!value) return std::unexpected(value.error());
    if (*value == "invisible") return false;
  }
  for (const usd::Prim* ancestor : chain) {
    auto value = authored_token(stage, *ancestor, "purpose");
    if (!value) return std::unexpected(value.error());
    if (*value) return **value != "guide";
  }
  return true;
}

}  // namespace velkora_usd_scene
