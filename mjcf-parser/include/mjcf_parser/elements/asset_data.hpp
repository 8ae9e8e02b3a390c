#pragma once

// Accessors of asset records: inline mesh data parsed on demand and the names
// derived from file names.

#include "mjcf_parser/elements/asset.hpp"
#include "mjcf_parser/utils/parse_error.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mjcf_parser::model {

template <class T>
using ParsedList = std::expected<std::optional<std::vector<T>>, ParseError>;

// Absent when the attribute is absent; otherwise the text split at runs of white
// space, each piece read in order. A piece that does not read fails with
// "faild to parse vec from:{piece} {reason}".
ParsedList<float> parse_vertex(const Mesh& mesh);
ParsedList<float> parse_normal(const Mesh& mesh);
ParsedList<float> parse_texcoord(const Mesh& mesh);
ParsedList<std::uint32_t> parse_face(const Mesh& mesh);

/// Final component of `file` without its extension ("" without a file); a
/// component whose only "." is its first character is kept whole.
std::string file_stem(const Mesh& mesh);

/// The texture's name, else its file stem, else the empty text.
std::string name(const Texture& texture);
/// The height field's name, else its file stem, else the empty text.
std::string name(const HField& hfield);

}  // namespace mjcf_parser::model
