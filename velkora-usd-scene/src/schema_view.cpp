#include "velkora_usd_scene/schema_view.hpp"

namespace velkora_usd_scene {

std::expected<std::optional<UsdSchemaView>, MessageError> schema_view_of(const UsdStage& stage, std::string_view path) {
  auto ref = stage.prim_at(path);
  if (!ref) return std::unexpected(ref.error());
  const usd::Prim* prim = stage.stage()->prim(ref->path);
  if (!prim || ref->path == "/") return std::nullopt;
  return UsdSchemaView(stage.stage(), *prim);
}

std::vector<std::string> UsdSchemaView::relationship_targets(const std::string& name) const {
  const usd::Property* property = prim_->property(name);
  if (!property || property->type != usd::SpecType::Relationship) return {};
  return property->targets;
}

}  // namespace velkora_usd_scene
