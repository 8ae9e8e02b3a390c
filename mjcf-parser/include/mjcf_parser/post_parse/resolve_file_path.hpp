#pragma once

// Locating an asset file named by a model. The file is looked for first relative to
// the top-level document (under the compiler directory for the asset's kind), then
// relative to the included file the asset element came from (named by its source
// tag). Only existence is asked of the loader; the file is never read.

#include "mjcf_parser/utils/parse_error.hpp"

#include <common_compiler/load.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

namespace mjcf_parser::post_parse {

/// The located path: relative to `base_directory` (absolute when the inputs were),
/// normalised when found at the primary place. Fails with InvalidPath
/// ("asset `{}` was not found at the primary path or relative to its include file")
/// naming the primary candidate, or with Io when the path found beside the include
/// cannot be expressed relative to the base directory.
std::expected<std::filesystem::path, ParseError> resolve_file_path(
    std::string_view file, std::string_view source_tag, const std::optional<std::filesystem::path>& asset_directory,
    const std::filesystem::path& base_directory, const common_compiler::AsyncLoad2Buf& loader);

}  // namespace mjcf_parser::post_parse
