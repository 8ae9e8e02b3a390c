// Reading a JSON file as a composition or as a bare scene.

#include <optional>
#include <string>
#include <utility>

#include <tarven_utils/text_encoding.hpp>
#include <tarven_utils/utf8.hpp>
#include <velkora_scene_descriptor/serde/json.hpp>
#include <velkora_scene_descriptor/serde/json_reader.hpp>
#include <velkora_scene_descriptor/world.hpp>

#include "vsd_loader/reader.hpp"

namespace vsd_loader::reader {

namespace {

namespace serde = velkora_scene_descriptor::serde;
using vsdx::VsdX;

/// The last component of `path` as a file name: "." and trailing separators ignored;
/// none for an empty path, a root, or "..".
std::optional<std::string> file_name(const std::filesystem::path& path) {
  std::optional<std::string> last;
  for (const auto& part : path.relative_path()) {
    const std::string text = part.string();
    if (text.empty() || text == ".") continue;
    last = text;
  }
  if (!last || *last == "..") return std::nullopt;
  return last;
}

/// Splits "name.ext" at its last dot; a name whose only dot leads has no extension.
std::pair<std::string, std::optional<std::string>> split_extension(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, std::nullopt};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

/// Whether the document is an object with a key "includes" or "vsd" (read up to the
/// first such key; a syntax error stops the look).
bool has_composition_key(std::string_view bytes) {
  serde::JsonReader de(bytes);
  const std::optional<std::uint8_t> peek = de.parse_whitespace();
  if (!peek || *peek != '{') return false;
  de.eat_char();
  bool first = true;
  while (true) {
    auto key = de.next_key(first);
    if (!key || !*key) return false;
    if (**key == "includes" || **key == "vsd") return true;
    if (!de.parse_object_colon() || !de.ignore_value()) return false;
  }
}

LoadError parse_error(const serde::ReadError& error) { return LoadError{LoadError::Parse{error.message()}}; }

std::expected<VsdX, LoadError> read_world(std::string_view bytes) {
  auto world = serde::from_json<velkora_scene_descriptor::World>(bytes);
  if (!world) return std::unexpected(parse_error(world.error()));
  VsdX wrapped;
  wrapped.vsd = std::move(*world);
  return wrapped;
}

}  // namespace

std::expected<VsdX, LoadError> deserialize_vsdx(std::string_view file, const std::filesystem::path& path) {
  const std::optional<std::string> name = file_name(path);
  if (!name) return std::unexpected(LoadError{LoadError::InvalidPath{path, "path has no file stem"}});
  const std::expected<std::string_view, std::string> text = tarven_utils::text::utf8_text(file);
  if (!text) return std::unexpected(LoadError{LoadError::Parse{text.error()}});
  const std::string_view bytes = *text;
  // robot.vsd.json has kind "vsd", scene.json kind "scene", vsd.json kind "vsd".
  const std::string stem = split_extension(*name).first;
  const std::optional<std::string> inner_extension = split_extension(stem).second;
  const std::string kind = tarven_utils::text::utf8_lossy(inner_extension.value_or(stem));
  if (kind == "vsd") return read_world(bytes);
  auto composition = serde::from_json<VsdX>(bytes);
  if (composition) return std::move(*composition);
  if (kind == "vsdx" || has_composition_key(bytes)) return std::unexpected(parse_error(composition.error()));
  return read_world(bytes);
}

}  // namespace vsd_loader::reader
