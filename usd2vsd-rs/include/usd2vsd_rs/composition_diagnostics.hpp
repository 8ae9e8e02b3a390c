#pragma once

#include <filesystem>
#include <vector>

#include "velkora_usd_scene/usd_diagnostic.hpp"

namespace usd2vsd_rs {

/// Logs a stage's composition diagnostics for the target "usd2vsd_rs": one warning with
/// the count per kind (kinds in byte-wise order), then one warning per diagnostic in list
/// order. An empty list logs nothing.
void emit_composition_diagnostics(const std::filesystem::path& source_file,
                                  const std::vector<velkora_usd_scene::UsdDiagnostic>& diagnostics);

}  // namespace usd2vsd_rs
