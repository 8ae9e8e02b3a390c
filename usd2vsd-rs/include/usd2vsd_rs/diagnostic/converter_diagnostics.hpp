#pragma once

// What one conversion met and could not represent. Recording never fails and never
// changes the conversion's outcome; the report is logged once, after a successful
// conversion.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "usd2vsd_rs/diagnostic/unsupported_feature_diagnostics.hpp"
#include "velkora_usd_scene/schema_read_context.hpp"

namespace usd2vsd_rs::diagnostic {

struct ConverterDiagnostics {
  UnsupportedFeatureDiagnostics unsupported;
  /// (source file, prim path, schema, attribute) of the schema attributes already counted.
  std::set<std::tuple<std::string, std::string, std::string, std::string>> seen_schema_attrs;

  /// Counts one occurrence of `feature` at "<file>#<prim>", with the detail line
  /// "<feature> in <location>[, <reason>]".
  void record_unsupported_path(const std::filesystem::path& source_file, std::string_view prim_path,
                               std::string_view feature, std::optional<std::string_view> reason = std::nullopt);

  /// Counts each unconverted attribute a schema read collected, once per file, prim,
  /// schema and attribute however often it was collected; the attribute is the feature.
  void record_schema_context(const std::filesystem::path& source_file,
                             const velkora_usd_scene::UsdSchemaReadContext& context);

  /// The summary at warning level, then the detail list at debug level, both for the
  /// target "usd2vsd_rs::diagnostic"; nothing for what was not counted.
  void emit_logs() const;
};

}  // namespace usd2vsd_rs::diagnostic
