/*
 * Looks for an asset under the asset directory first, then beside the file that mentions it, whose
 * path is read back from the source tag. The loader is asked whether each candidate exists, and
 * the asset itself is not loaded here.
 */
#include "mjcf_parser/post_parse/resolve_file_path.hpp"

#include "mjcf_parser/pre_parse/source_tag.hpp"

#include <tarven_utils/path.hpp>
#include <tarven_utils/utf8.hpp>

#include <fmt/format.h>

namespace mjcf_parser::post_parse {

// With base `/m`, asset directory `a` and file `x.stl`, it probes `/m/a/x.stl` but returns
// `a/x.stl`, without the base.
std::expected<std::filesystem::path, ParseError> resolve_file_path(
    std::string_view file, std::string_view source_tag, const std::optional<std::filesystem::path>& asset_directory,
    const std::filesystem::path& base_directory, const common_compiler::AsyncLoad2Buf& loader) {
  std::filesystem::path file_path{std::string(file)};
  // Joining with an absolute path discards the left side, so an absolute `file` ignores both
  // directories.
  std::filesystem::path primary = asset_directory ? *asset_directory / file_path : file_path;
  std::filesystem::path primary_candidate = base_directory / primary;
  if (loader.exists(primary_candidate)) return tarven_utils::path::normalize_path(primary);

  if (std::optional<std::string> including = pre_parse::get_mjcf_file_path(source_tag)) {
    std::filesystem::path including_path{*including};
    // An empty path or a bare root names no file whose directory could be searched.
    if (including_path.empty() || !including_path.has_relative_path())
      return std::unexpected(ParseError::read_failed("Path has no parent: " + *including));
    std::filesystem::path second = including_path.parent_path() / file_path;
    if (loader.exists(second)) {
      std::expected<std::filesystem::path, tarven_utils::path::PathError> relative =
          tarven_utils::path::relative_from(second, base_directory);
      if (!relative) return std::unexpected(ParseError::io(std::move(relative.error())));
      return std::move(*relative);
    }
  }
  return std::unexpected(ParseError::invalid_path(
      primary_candidate, fmt::format("asset `{}` was not found at the primary path or relative to its include file", file)));
}

}  // namespace mjcf_parser::post_parse
