#include "velkora_usd_scene/schema_reader.hpp"

namespace velkora_usd_scene {

std::expected<void, MessageError> record_unsupported_authored_attrs(const UsdSchemaView& view, std::string_view schema,
                                                                    std::span<const UsdAttribute> attributes,
                                                                    UsdSchemaReadContext& context) {
  for (const UsdAttribute& attribute : attributes) {
    auto authored = attribute_is_authored(attribute);
    if (!authored) return std::unexpected(authored.error());
    if (!*authored) continue;
    auto name = attribute_name(attribute.path());
    if (!name) return std::unexpected(name.error());
    context.record_unsupported_authored_attr(view.prim_path(), schema, std::move(*name));
  }
  return {};
}

}  // namespace velkora_usd_scene
