#pragma once

// The USD import's one entry point: a stage file to a scene-descriptor `World`.

#include <expected>
#include <filesystem>
#include <vector>

#include "usd2vsd_rs/diagnostic/converter_diagnostics.hpp"
#include "velkora_scene_descriptor/world.hpp"
#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/usd_diagnostic.hpp"

namespace usd2vsd_rs::convert {

struct CompiledUsd {
  velkora_scene_descriptor::World world;
  /// The stage's composition diagnostics, for the caller to log.
  std::vector<velkora_usd_scene::UsdDiagnostic> diagnostics;
  /// What the conversion could not represent; already logged.
  diagnostic::ConverterDiagnostics converter_diagnostics;
};

/// Opens the stage, collects its schemas, resolves bodies and joints, converts materials
/// and geometry, builds one link tree per root body and validates the result. The world's
/// `source_path` is `path` as given. The first error ends the call and nothing is logged;
/// on a stage with composition errors the error's text ends with the count and the first;
/// on success the unsupported features are logged once.
std::expected<CompiledUsd, velkora_usd_scene::MessageError> compile_file(const std::filesystem::path& path);

}  // namespace usd2vsd_rs::convert
