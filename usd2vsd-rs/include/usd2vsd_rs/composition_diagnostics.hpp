#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "velkora_usd_scene/usd_diagnostic.hpp"

namespace usd2vsd_rs {

/// Diagnostics of one stage logged one by one at warning level; the rest go at debug level.
inline constexpr std::size_t kWarnedDiagnostics = 10;

/// Logs a stage's composition diagnostics for the target "usd2vsd_rs": one warning with
/// the count per kind (kinds in byte-wise order), then one line per diagnostic in list
/// order, the first `kWarnedDiagnostics` at warning level and the others at debug level.
/// An empty list logs nothing.
void emit_composition_diagnostics(const std::filesystem::path& source_file,
                                  const std::vector<velkora_usd_scene::UsdDiagnostic>& diagnostics);

}  // namespace usd2vsd_rs
