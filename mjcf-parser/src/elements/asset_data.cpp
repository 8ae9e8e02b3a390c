/*
 * Turns the raw text of mesh attributes into number lists and derives asset names from file paths.
 * Parsing happens on each call and nothing is cached, so callers that need a list twice should
 * keep the result. File paths are stored as strings through set_file, and the name functions later
 * take the stem from that string.
 */
#include "mjcf_parser/elements/asset_data.hpp"

#include "number_list.hpp"

#include <tarven_utils/utf8.hpp>

#include <filesystem>

namespace mjcf_parser::model {
namespace {

// Keeps three outcomes apart: absent text is a success with an empty optional, readable text a
// success with a list, and unreadable text an error. Callers must test the outer result before the
// inner one.
template <class T, class Parse>
ParsedList<T> parse_optional(const std::optional<std::string>& text, Parse parse) {
  if (!text) return std::optional<std::vector<T>>();
  auto values = parse(*text);
  if (!values) return std::unexpected(std::move(values.error()));
  return std::optional<std::vector<T>>(std::move(*values));
}

/// Final path component without its extension; a component whose only "." is
/// its first character ("." files) is kept whole.
std::string stem_of(const std::string& file) {
  const std::string stem = std::filesystem::path(file).stem().string();
  return tarven_utils::text::utf8_lossy(stem);
}

std::string stored_path(std::filesystem::path path) { return tarven_utils::text::utf8_lossy(path.native()); }

}  // namespace

ParsedList<float> parse_vertex(const Mesh& mesh) { return parse_optional<float>(mesh.vertex, parse_float_list); }
ParsedList<float> parse_normal(const Mesh& mesh) { return parse_optional<float>(mesh.normal, parse_float_list); }
ParsedList<float> parse_texcoord(const Mesh& mesh) { return parse_optional<float>(mesh.texcoord, parse_float_list); }
ParsedList<std::uint32_t> parse_face(const Mesh& mesh) {
  return parse_optional<std::uint32_t>(mesh.face, parse_u32_list);
}

// Looks at the file only and ignores the mesh's name; without a file the result is empty.
std::string file_stem(const Mesh& mesh) { return mesh.file ? stem_of(*mesh.file) : std::string(); }

// An explicit name wins even when it is empty. Otherwise the file gives it: "tex/wood.png" becomes
// "wood".
std::string name(const Texture& texture) {
  if (texture.name) return *texture.name;
  return texture.file ? stem_of(*texture.file) : std::string();
}

std::string name(const HField& hfield) {
  if (hfield.name) return *hfield.name;
  return hfield.file ? stem_of(*hfield.file) : std::string();
}

void Mesh::set_file(std::filesystem::path path) { file = stored_path(std::move(path)); }
void Texture::set_file(std::filesystem::path path) { file = stored_path(std::move(path)); }
void HField::set_file(std::filesystem::path path) { file = stored_path(std::move(path)); }
void Model::set_file(std::filesystem::path path) { file = stored_path(std::move(path)); }

}  // namespace mjcf_parser::model
