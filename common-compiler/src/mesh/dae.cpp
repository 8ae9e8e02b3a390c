/*
 * Turns the bytes of a COLLADA document into an InFileMeshSet. The bytes become UTF-8 text,
 * pugixml parses it, and a chain of checks can each end the read with a message. Text that passes
 * goes to an importer in a child process, whose reply is decoded into a scene; each mesh of that
 * scene becomes a named entry with its material and, if it has one, its texture. The element depth
 * found while checking also sizes the importer's stack, so the checks have to come before the
 * import.
 */
#include "readers.hpp"

#include "child_process.hpp"
#include "collada_counts.hpp"
#include "collada_importer_program.hpp"
#include "collada_instances.hpp"
#include "collada_numbers.hpp"
#include "collada_scene.hpp"

#include "common_compiler/load.hpp"
#include "common_compiler/mesh/unique_in_file_path.hpp"
#include "mesh_parse_error.hpp"
#include "xml_depth.hpp"

#include <tarven_log/log.hpp>
#include <tarven_utils/nesting_limit.hpp>
#include <tarven_utils/text.hpp>
#include <tarven_utils/text_lines.hpp>
#include <tarven_utils/utf8.hpp>

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string_view>
#include <unordered_set>

namespace common_compiler::mesh {

using tarven_utils::text::line_at;

namespace {

using error::LoadError;
using velkora_scene_descriptor::mesh::binary_mesh_deser::Vec3u;
namespace visuals = velkora_scene_descriptor::visuals;

// UTF-16 (either byte order, after its byte-order mark) to UTF-8.
std::expected<std::string, std::string> utf16_to_utf8(std::string_view bytes, bool big_endian) {
  // An even size is what lets `unit_at` read byte i + 1 for every even i below the size.
  if (bytes.size() % 2 != 0) return std::unexpected(std::string("utf-16 text of odd length"));
  std::string out;
  // A starting size, not a bound: one two-byte unit can need three bytes of UTF-8.
  out.reserve(bytes.size());
  auto unit_at = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    // The bytes 00 41 give 0x0041 in big-endian order and 0x4100 in little-endian order.
    return static_cast<char32_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
  };
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    char32_t c = unit_at(i);
    if (c >= 0xD800 && c < 0xDC00) {
      // i + 3 is the last byte of the following unit, so a high surrogate that ends the text is
      // refused before `unit_at` would read past it.
      if (i + 3 >= bytes.size()) return std::unexpected(std::string("invalid utf-16: unpaired surrogate"));
      const char32_t low = unit_at(i + 2);
      if (low < 0xDC00 || low >= 0xE000) return std::unexpected(std::string("invalid utf-16: unpaired surrogate"));
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      // Steps over the low surrogate; otherwise the next round would meet it alone and refuse a
      // valid pair.
      i += 2;
    } else if (c >= 0xDC00 && c < 0xE000) {
      return std::unexpected(std::string("invalid utf-16: unpaired surrogate"));
    }
    tarven_utils::text::append_utf8(out, c);
  }
  return out;
}

// The text by its byte-order mark: UTF-8 (mark skipped), UTF-16 in either order; UTF-32 is
// refused; without a mark UTF-8.
std::expected<std::string, std::string> decode_text(std::string_view bytes) {
  // Tested before UTF-16 because FF FE 00 00 also starts with the UTF-16 mark FF FE. The explicit
  // length 4 keeps the zero bytes, which would end a plain C string.
  if (bytes.starts_with(std::string_view("\x00\x00\xFE\xFF", 4)) || bytes.starts_with(std::string_view("\xFF\xFE\x00\x00", 4)))
    return std::unexpected(std::string("utf-32 is not supported"));
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  else if (bytes.starts_with("\xFE\xFF")) return utf16_to_utf8(bytes.substr(2), true);
  else if (bytes.starts_with("\xFF\xFE")) return utf16_to_utf8(bytes.substr(2), false);
  // Reached with or without a UTF-8 mark; the UTF-16 branches have returned by now.
  if (!tarven_utils::text::is_valid_utf8(bytes)) return std::unexpected(std::string("stream did not contain valid UTF-8"));
  return std::string(bytes);
}

// The importer's limits: processor time and memory grow with the document, the clock
// allows for a busy machine.
ChildLimits importer_limits(std::size_t text_bytes) {
  // Two seconds plus one for each full MiB: 3.5 MiB of text gets 5 s of processor time and 20 s of
  // wall time.
  const auto cpu = std::chrono::seconds(2 + (text_bytes >> 20));
  // 512 MiB plus 256 bytes per byte of text, so 1 MiB of text allows 768 MiB.
  return {.cpu = cpu, .wall = 4 * cpu, .memory_bytes = (std::size_t{512} << 20) + 256 * text_bytes};
}

// The importer in its own program: a crash, hang or runaway allocation of the importer
// on a malformed document ends that process, not this one. `depth` is the document's
// element nesting, which sizes the importer's stack.
std::expected<ColladaScene, std::string> import_collada_isolated(const std::string& text, const std::string& quoted,
                                                                 std::size_t depth) {
  const std::string request = encode_collada_request({.text = text, .quoted = quoted, .depth = depth});
  auto reply = run_in_child(importer_limits(text.size()), collada_importer_program(), request);
  if (!reply) return std::unexpected(fmt::format("{}: COLLADA importer {}", quoted, reply.error()));
  auto scene = decode_collada_reply(*reply);
  // The reply comes from another process, so a child that ran to its end can still fail here if
  // its bytes do not decode.
  if (!scene) return std::unexpected(fmt::format("{}: COLLADA importer sent a malformed scene", quoted));
  return std::move(*scene);
}

using detail::parse_error;

}  // namespace

// The first refusal ends the read. `file_text` names the file in messages and becomes the set's
// name; `path` only serves to locate texture files.
std::expected<InFileMeshSet, LoadError> read_dae_set(std::string_view bytes, const std::filesystem::path& path,
                                                     const std::string& file_text) {
  const std::string quoted = tarven_utils::text::debug(file_text);
  auto failure = [&](std::string_view what) { return parse_error(fmt::format("{}: {}", quoted, what)); };

  auto text = decode_text(bytes);
  if (!text) return failure(text.error());
  // The XML is checked first, so that only COLLADA documents reach the COLLADA importer.
  pugi::xml_document document;
  // The text is UTF-8 by now whatever the file held, so the encoding is stated, not detected.
  // Offsets in errors count bytes of this decoded text.
  const pugi::xml_parse_result xml = document.load_buffer(text->data(), text->size(), pugi::parse_default, pugi::encoding_utf8);
  if (!xml) return failure(fmt::format("XML error at offset {}: {}", xml.offset, xml.description()));
  // pugixml gives a null node an empty name, so a document without a root element would be refused
  // here too.
  if (std::string_view root = document.document_element().name(); root != "COLLADA")
    return failure(fmt::format("root element `{}` is not COLLADA", root));
  const auto depth = element_depth(document);
  if (!depth)
    return failure(fmt::format("line {}: {}", line_at(*text, static_cast<std::size_t>(depth.error().offset_debug())),
                               tarven_utils::nesting_too_deep_message()));
  if (auto integers = check_collada_integers(document, *text); !integers)
    return failure(fmt::format("line {}: {}", integers.error().line, integers.error().message));
  auto counts = check_collada_counts(document);
  if (!counts) return failure(counts.error());
  // Success can still carry warnings; they are logged and the read goes on.
  for (const std::string& warning : *counts) TARVEN_LOG_WARN("common_compiler::mesh", "{}: {}", quoted, warning);
  if (auto instances = check_node_instances(document); !instances) return failure(instances.error());
  if (auto numbers = check_collada_numbers(document, *text); !numbers)
    return failure(fmt::format("line {}: {}", numbers.error().line, numbers.error().message));

  auto scene = import_collada_isolated(*text, quoted, *depth);
  // These messages already start with the quoted file name, so they bypass `failure`, which would
  // add it twice.
  if (!scene) return parse_error(std::move(scene.error()));

  const std::filesystem::path directory = path.parent_path();
  // Filled from all meshes before the first name is made, so that naming an early mesh can take
  // the names of later ones into account.
  std::unordered_set<std::string> reserved;
  for (const ColladaMesh& mesh : scene->meshes)
    if (!mesh.name.empty()) reserved.insert(mesh.name);
  // Lives outside the loop because every call to `unique_in_file_path` shares it.
  std::unordered_set<std::string> used;

  InFileMeshSet set;
  set.name = file_text;
  for (ColladaMesh& source : scene->meshes) {
    std::string name = unique_in_file_path(source.name, "mesh", source.instance, used, reserved);

    visuals::Material material;
    if (source.material_name) material.name = *source.material_name;
    if (source.diffuse) {
      const auto [r, g, b, a] = *source.diffuse;
      auto color = visuals::Color::make(r, g, b, a);
      // One refused colour fails the whole file, not just this mesh.
      if (!color) return parse_error(color.error().message());
      material.color = *color;
    }
    if (source.reflectivity) material.reflectance = *source.reflectivity;
    if (source.diffuse_texture) {
      const std::string& texture_text = *source.diffuse_texture;
      material.texture_name = texture_text;
      visuals::Texture texture;
      texture.name = texture_text;
      // For `models/a.dae` and the text `tex/b.png` the joined path is `models/tex/b.png`; an
      // absolute text replaces the directory.
      texture.source = visuals::TextureFile{normalize_source_path(directory / texture_text)};
      texture.type_ = visuals::TextureType::D2;
      texture.color_space = visuals::ColorSpace::Srgb;
      texture.gen_mipmaps = true;
      texture.compress = false;
      // The key is the same text as `material.texture_name`, which is how a material finds its
      // texture. Meshes naming the same text share one entry.
      set.textures.insert_or_assign(texture_text, std::move(texture));
    }
    // Copied before the material is moved from; the mesh entry below needs it as well.
    const std::string material_key = material.name;
    // For meshes with the same material name the last one's material stays. Meshes without a name
    // all share the default one.
    set.materials.insert_or_assign(material_key, std::move(material));

    MeshData mesh;
    mesh.name = name;
    // Positions are a flat x, y, z list: 12 numbers make 4 vertices.
    const std::size_t vertex_count = source.positions.size() / 3;
    mesh.vertices.reserve(vertex_count);
    for (std::size_t v = 0; v < vertex_count; ++v)
      mesh.vertices.emplace_back(source.positions[3 * v], source.positions[3 * v + 1], source.positions[3 * v + 2]);
    std::vector<Vec3u> triangles;
    triangles.reserve(source.triangles.size() / 3);
    // Stops before an incomplete triple: 7 indices give two triangles and the last index is
    // dropped.
    for (std::size_t t = 0; t + 2 < source.triangles.size(); t += 3)
      triangles.emplace_back(source.triangles[t], source.triangles[t + 1], source.triangles[t + 2]);
    mesh.triangles = std::move(triangles);
    // Texture-coordinate sets 0 and 1 together must give one coordinate per vertex.
    if (!source.texcoord.empty()) {
      // Two numbers per coordinate, so 4 vertices need exactly 8; an empty list skips this check
      // and leaves the mesh without coordinates.
      const std::size_t texcoord_count = source.texcoord.size() / 2;
      if (texcoord_count != vertex_count)
        return parse_error(fmt::format("Mesh `{}` has {} texture coordinates for {} vertices in dae file {}", name,
                                       texcoord_count, vertex_count, quoted));
      std::vector<Eigen::Vector2f> texcoord;
      texcoord.reserve(texcoord_count);
      for (std::size_t c = 0; c < texcoord_count; ++c) texcoord.emplace_back(source.texcoord[2 * c], source.texcoord[2 * c + 1]);
      mesh.texcoord = std::move(texcoord);
    }
    if (source.normals) {
      std::vector<Eigen::Vector3f> normal;
      normal.reserve(vertex_count);
      for (std::size_t v = 0; v + 2 < source.normals->size(); v += 3)
        normal.emplace_back((*source.normals)[v], (*source.normals)[v + 1], (*source.normals)[v + 2]);
      mesh.normal = std::move(normal);
    }
    // `name` is moved only here, after `mesh.name` took its copy and the error message above could
    // still use it.
    set.meshes.emplace_back(std::move(name), InFileMesh{std::move(mesh), material_key});
  }
  return set;
}

}  // namespace common_compiler::mesh
