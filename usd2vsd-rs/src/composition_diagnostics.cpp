#include "usd2vsd_rs/composition_diagnostics.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <map>
#include <string>

#include "tarven_log/log.hpp"

namespace usd2vsd_rs {
namespace {

std::string kind_summary(const std::vector<velkora_usd_scene::UsdDiagnostic>& diagnostics) {
  std::map<std::string, std::size_t> counts;
  for (const velkora_usd_scene::UsdDiagnostic& diagnostic : diagnostics) ++counts[diagnostic.kind];
  std::vector<std::string> lines;
  for (const auto& [kind, count] : counts) lines.push_back(fmt::format("  - {}={}", kind, count));
  return fmt::format("{}", fmt::join(lines, "\n"));
}

std::string diagnostic_line(const std::string& file, const velkora_usd_scene::UsdDiagnostic& diagnostic) {
  if (diagnostic.detail)
    return fmt::format("USD composition diagnostic for `{}`: kind={}, message={}, detail={}", file, diagnostic.kind,
                       diagnostic.message, *diagnostic.detail);
  return fmt::format("USD composition diagnostic for `{}`: kind={}, message={}", file, diagnostic.kind,
                     diagnostic.message);
}

}  // namespace

void emit_composition_diagnostics(const std::filesystem::path& source_file,
                                  const std::vector<velkora_usd_scene::UsdDiagnostic>& diagnostics) {
  if (diagnostics.empty()) return;
  const std::string file = source_file.string();
  TARVEN_LOG_WARN("usd2vsd_rs", "USD composition diagnostics reported for `{}`: total={}\n{}", file,
                  diagnostics.size(), kind_summary(diagnostics));
  // The first ones at the summary's level, so that a layer or prim left out is named where
  // the count is seen; the rest, which a broken stage can have by the thousand, at debug.
  for (std::size_t i = 0; i < diagnostics.size(); ++i) {
    if (i < kWarnedDiagnostics)
      TARVEN_LOG_WARN("usd2vsd_rs", "{}", diagnostic_line(file, diagnostics[i]));
    else
      TARVEN_LOG_DEBUG("usd2vsd_rs", "{}", diagnostic_line(file, diagnostics[i]));
  }
}

}  // namespace usd2vsd_rs
