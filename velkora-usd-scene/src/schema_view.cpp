#include "velkora_usd_scene/schema_view.hpp"

namespace velkora_usd_scene {

std::expected<std::optional<UsdSchemaView>, MessageError> schema_view_of(const UsdStage& stage, std::string_view path) {
  auto prim = stage.prim_named(path);
  if (!prim) return std::unexpected(prim.error());
  if (!*prim || !(*prim)->parent) return std::nullopt;
  return UsdSchemaView(stage.stage(), **prim);
}

std::vector<std::string> UsdSchemaView::relationship_targets(const std::string& name) const {
  const usd::Property* property = prim_->property(name);
  if (!property || property->type != usd::SpecType::Relationship) return {};
  return property->targets;
}

}  // namespace velkora_usd_scene
