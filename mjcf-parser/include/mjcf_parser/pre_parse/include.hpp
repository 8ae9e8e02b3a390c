#pragma once

// Include expansion: rewrites an MJCF document into one self-contained XML text in
// which every <include file="..."/> is replaced by the content of the file it
// names (recursively, the root <mujoco> of an included file unwrapped) and every
// element carries, as its first attribute, the source tag `__info` naming the line
// and file it came from.

#include "mjcf_parser/utils/parse_error.hpp"

#include <common_compiler/include_checker.hpp>
#include <common_compiler/load.hpp>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mjcf_parser::pre_parse {

/// Deepest chain of nested includes accepted.
inline constexpr std::size_t kMaxIncludeDepth = 64;
/// Largest expanded text accepted.
inline constexpr std::size_t kMaxExpandedBytes = std::size_t{1} << 30;

/// Expands `document`. With a source path, that path is entered into the include
/// checker first (a fresh checker is used when none is given); every entry made
/// here is gone again when the call returns.
std::expected<std::string, ParseError> extend_include_and_info(
    std::string_view document, const std::optional<std::filesystem::path>& source_path,
    const common_compiler::AsyncLoad2Buf& loader, common_compiler::CycleIncludeChecker* checker = nullptr);

}  // namespace mjcf_parser::pre_parse
