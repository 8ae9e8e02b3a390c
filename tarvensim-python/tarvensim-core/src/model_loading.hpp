#pragma once

// Loading a compiled model from a scene file (any format the front's loader reads,
// picked by extension) or from MJCF text.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "tarvensim_core/model/model.hpp"

namespace tarvensim_python {

/// Reads the scene file at `path` (MJCF, URDF, JSON or MessagePack scene description,
/// by extension; asset paths relative to its folder) and compiles it; the error is
/// the load error's display text.
std::expected<tarvensim_core::model::Model, std::string> load_model_file(const std::filesystem::path& path);

/// Compiles MJCF text; without a source path, relative asset paths have no base folder.
std::expected<tarvensim_core::model::Model, std::string> load_mjcf_text(std::string_view mjcf);

}  // namespace tarvensim_python
