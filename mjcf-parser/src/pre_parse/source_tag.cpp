/*
 * Builds the location tags that mark elements with their line and file, and reads the file path
 * back out of such a tag.
 */
#include "mjcf_parser/pre_parse/source_tag.hpp"

#include "mjcf_parser/utils/white_space.hpp"

#include <fmt/format.h>

namespace mjcf_parser::pre_parse {

std::string location_suffix(const std::optional<std::filesystem::path>& source_path) {
  return source_path ? " in: " + source_path->string() : std::string();
}

std::string source_tag(std::size_t line, std::string_view suffix) { return fmt::format("at line: {}{}", line, suffix); }

// Cuts at the first marker, so a path that itself contains ` in: ` stays whole. A tag without a
// path gives nullopt.
std::optional<std::string> get_mjcf_file_path(std::string_view info) {
  constexpr std::string_view marker = " in: ";
  std::size_t at = info.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  return std::string(utils::trim_white_space(info.substr(at + marker.size())));
}

}  // namespace mjcf_parser::pre_parse
