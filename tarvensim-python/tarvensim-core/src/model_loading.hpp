#pragma once

// Loading a compiled model from an MJCF file or text.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "tarvensim_core/model/model.hpp"

namespace tarvensim_python {

/// Reads the MJCF file at `path` (asset paths relative to its folder) and compiles
/// it; the error is the load error's display text.
std::expected<tarvensim_core::model::Model, std::string> load_model_file(const std::filesystem::path& path);

/// Compiles MJCF text; relative asset paths resolve against the working directory.
std::expected<tarvensim_core::model::Model, std::string> load_mjcf_text(std::string_view mjcf);

}  // namespace tarvensim_python
