#pragma once

// The source tag that include expansion writes as the first attribute, `__info`, of
// every element: "at line: N" followed by " in: <path>" when the document has a
// path.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mjcf_parser::pre_parse {

/// " in: <path>" for a document with a path, empty otherwise.
std::string location_suffix(const std::optional<std::filesystem::path>& source_path);

/// "at line: <line><suffix>".
std::string source_tag(std::size_t line, std::string_view suffix);

/// The file named by a source tag: the text after the first " in: ", with leading
/// and trailing white space removed; none when the tag holds no " in: ".
std::optional<std::string> get_mjcf_file_path(std::string_view info);

}  // namespace mjcf_parser::pre_parse
