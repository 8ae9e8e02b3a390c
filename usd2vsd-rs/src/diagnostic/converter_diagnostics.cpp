#include "usd2vsd_rs/diagnostic/converter_diagnostics.hpp"

#include <fmt/format.h>

#include "tarven_log/log.hpp"

namespace usd2vsd_rs::diagnostic {

void ConverterDiagnostics::record_unsupported_path(const std::filesystem::path& source_file, std::string_view prim_path,
                                                   std::string_view feature, std::optional<std::string_view> reason) {
  std::string location = fmt::format("{}#{}", source_file.string(), prim_path);
  ++unsupported.features[std::string(feature)];
  std::string detail = reason ? fmt::format("{} in {}, {}", feature, location, *reason)
                              : fmt::format("{} in {}", feature, location);
  ++unsupported.details[detail];
}

void ConverterDiagnostics::record_schema_context(const std::filesystem::path& source_file,
                                                 const velkora_usd_scene::UsdSchemaReadContext& context) {
  for (const velkora_usd_scene::UsdUnsupportedAuthoredAttr& attr : context.unsupported_attrs) {
    bool first_time =
        seen_schema_attrs.emplace(source_file.string(), attr.prim_path, attr.schema, attr.attribute).second;
    if (first_time) record_unsupported_path(source_file, attr.prim_path, attr.attribute);
  }
}

void ConverterDiagnostics::emit_logs() const {
  // The texts are built inside the log calls, so only when their level is let through.
  if (!unsupported.features.empty())
    TARVEN_LOG_WARN("usd2vsd_rs::diagnostic", "{}", *unsupported.warning_message());
  if (!unsupported.details.empty())
    TARVEN_LOG_DEBUG("usd2vsd_rs::diagnostic", "{}", *unsupported.detail_message());
}

}  // namespace usd2vsd_rs::diagnostic
