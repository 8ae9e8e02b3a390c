#include "common_compiler/mesh/obj.hpp"

#include <tiny_obj_loader.h>

#include <fmt/format.h>
#include <tarven_utils/text.hpp>
#include <tarven_utils/text_encoding.hpp>
#include <tarven_utils/utf8.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <tuple>

#include "mesh_parse_error.hpp"
#include "number_token.hpp"

namespace common_compiler::mesh {

using tarven_utils::text::escape_invalid_utf8;
using tarven_utils::text::quoted_excerpt;
using tarven_utils::text::utf8_text;

namespace {

using error::LoadError;
using velkora_scene_descriptor::mesh::MeshData;
using velkora_scene_descriptor::mesh::binary_mesh_deser::Vec3u;

using detail::parse_error;

// Whether every corner of the shape has the attribute (index >= 0); none having it is fine
// too, and a mix drops it.
template <class Member>
bool all_corners_have(const tinyobj::shape_t& shape, Member member) {
  for (const tinyobj::index_t& corner : shape.mesh.indices)
    if (corner.*member < 0) return false;
  return !shape.mesh.indices.empty();
}

// tinyobjloader triangulates a face by clipping one ear at a time, each time testing the
// face's other corners: its time grows with the square of a face's corners at best and
// their cube at worst (a 10,000-corner face took over a second). Faces are read up to
// this many corners.
constexpr std::size_t kMaxFaceCorners = 64;

/// Calls `visit(number, offset, line)` for each line of `text` split as tinyobjloader
/// splits it: lines end at '\n', '\r' or "\r\n"; `line` starts after the leading spaces
/// and tabs, at `offset` in `text`, and ends at the first NUL.
template <class Visit>
void for_each_line(std::string_view text, Visit visit) {
  std::size_t number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    ++number;
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    std::string_view line = text.substr(at, end - at);
    const std::size_t blanks = std::min(line.find_first_not_of(" \t"), line.size());
    line.remove_prefix(blanks);
    visit(number, at + blanks, line.substr(0, line.find('\0')));
    at = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
  }
}

bool is_statement(std::string_view line, char keyword) {
  return line.size() >= 2 && line[0] == keyword && (line[1] == ' ' || line[1] == '\t');
}

struct FaceCorners {
  std::size_t line = 0;
  std::size_t corners = 0;
};

/// The `f` line with the most corners (separated by spaces and tabs).
FaceCorners largest_face(std::string_view text) {
  FaceCorners largest;
  for_each_line(text, [&](std::size_t number, std::size_t, std::string_view line) {
    if (!is_statement(line, 'f')) return;
    std::size_t corners = 0;
    for (std::size_t i = 2; i < line.size(); ++i)
      if (line[i] != ' ' && line[i] != '\t' && (line[i - 1] == ' ' || line[i - 1] == '\t')) ++corners;
    if (corners > largest.corners) largest = {number, corners};
  });
  return largest;
}

/// The blank-separated words of a statement after its keyword.
std::vector<std::string_view> statement_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = line.find_first_of(" \t");
  while (at < line.size()) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

/// Calls `visit(number, words)` with the blank-separated words after the keyword of
/// every `keyword` statement (`v`, `vn`, `vt`, `f`).
template <class Visit>
void for_each_statement(std::string_view text, std::string_view keyword, Visit visit) {
  for_each_line(text, [&](std::size_t number, std::size_t, std::string_view line) {
    if (line.starts_with(keyword) && line.size() > keyword.size() &&
        (line[keyword.size()] == ' ' || line[keyword.size()] == '\t')) {
      visit(number, statement_words(line));
    }
  });
}

// The reader keeps a face index modulo 2³², reads `1.5abc` as 1 and turns a coordinate
// it cannot read (`nan`, `inf`, a word, a number past the float range) into 0: every
// index and coordinate it takes is checked against the shared number grammar first.

/// "OBJ line {n}: face index `{}` is not a whole number" for an index of another form, and
/// "OBJ line {n}: face index `{}` does not fit 32 bits" for one whose magnitude is past
/// 2³¹ − 1, the reader's signed index; "OBJ line {n}: face index `0` names no vertex (they
/// count from 1, or back from -1)" for a zero. Empty indices (`1//2`) are the reader's to judge.
std::expected<void, LoadError> check_face_indices(std::string_view text) {
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  std::expected<void, LoadError> result;
  for_each_statement(text, "f", [&](std::size_t number, const std::vector<std::string_view>& words) {
    for (const std::string_view word : words) {
      for (std::size_t at = 0; result && at <= word.size();) {
        const std::size_t end = std::min(word.find('/', at), word.size());
        const std::string_view index = word.substr(at, end - at);
        at = end + 1;
        if (index.empty()) continue;
        if (const auto value = detail::read_whole_number(index, -kLimit, kLimit)) {
          if (*value != 0) continue;
          result = parse_error(fmt::format("OBJ line {}: face index {} names no vertex (they count from 1, or back from -1)",
                                           number, quoted_excerpt(index)));
          continue;
        }
        const std::string_view magnitude = index.substr(index.starts_with('+') || index.starts_with('-') ? 1 : 0);
        const bool whole = !magnitude.empty() && magnitude.find_first_not_of("0123456789") == std::string_view::npos;
        result = parse_error(fmt::format("OBJ line {}: face index {} {}", number, quoted_excerpt(index),
                                         whole ? "does not fit 32 bits" : "is not a whole number"));
      }
    }
  });
  return result;
}

/// "OBJ line {n}: coordinate `{}` is not a finite 32-bit number" for a coordinate the
/// reader takes (three of `v` and `vn`, two of `vt`) that is not one.
std::expected<void, LoadError> check_coordinates(std::string_view text) {
  std::expected<void, LoadError> result;
  for (const auto& [keyword, read] : {std::pair{"v", 3}, std::pair{"vn", 3}, std::pair{"vt", 2}}) {
    for_each_statement(text, keyword, [&](std::size_t number, const std::vector<std::string_view>& words) {
      for (std::size_t i = 0; result && i < std::min<std::size_t>(words.size(), read); ++i) {
        if (detail::read_decimal_f32(words[i])) continue;
        result = parse_error(fmt::format("OBJ line {}: coordinate {} is not a finite 32-bit number", number,
                                         quoted_excerpt(words[i])));
      }
    });
    if (!result) return result;
  }
  return result;
}

/// Tag lines (`t`, subdivision-surface tags) made comments: the reader sizes a tag's value
/// lists by the counts the line gives (up to 8,192 each, whatever the line holds) and
/// copies every tag into every model, so a few bytes would grow into megabytes; tags are
/// not used.
void comment_out_tags(std::string& text) {
  for_each_line(text, [&](std::size_t, std::size_t offset, std::string_view line) {
    if (is_statement(line, 't')) text[offset] = '#';
  });
}

std::expected<ObjModel, LoadError> single_index_model(const tinyobj::attrib_t& attrib, const tinyobj::shape_t& shape) {
  ObjModel model;
  model.name = shape.name.empty() ? "unnamed_object" : shape.name;
  const bool with_normals = all_corners_have(shape, &tinyobj::index_t::normal_index);
  const bool with_texcoords = all_corners_have(shape, &tinyobj::index_t::texcoord_index);
  const std::size_t position_count = attrib.vertices.size() / 3;
  const std::size_t normal_count = attrib.normals.size() / 3;
  const std::size_t texcoord_count = attrib.texcoords.size() / 2;

  // The reader only warns about a corner referring past the lists; here it is an error.
  auto check = [&](int index, std::size_t count, std::string_view what) -> std::expected<void, LoadError> {
    if (index < 0 || static_cast<std::size_t>(index) >= count)
      return parse_error(fmt::format("OBJ model `{}` refers to {} {} of {}", escape_invalid_utf8(model.name), what,
                                     static_cast<long long>(index) + 1, count));
    return {};
  };

  // (position, normal, texture coordinate) → the model's vertex index, in first use order.
  std::map<std::tuple<int, int, int>, std::uint32_t> vertex_of;
  model.indices.reserve(shape.mesh.indices.size());
  for (const tinyobj::index_t& corner : shape.mesh.indices) {
    if (auto r = check(corner.vertex_index, position_count, "position"); !r) return std::unexpected(r.error());
    const int normal = with_normals ? corner.normal_index : -1;
    const int texcoord = with_texcoords ? corner.texcoord_index : -1;
    if (with_normals)
      if (auto r = check(normal, normal_count, "normal"); !r) return std::unexpected(r.error());
    if (with_texcoords)
      if (auto r = check(texcoord, texcoord_count, "texture coordinate"); !r) return std::unexpected(r.error());
    auto [it, inserted] = vertex_of.try_emplace({corner.vertex_index, normal, texcoord},
                                                static_cast<std::uint32_t>(vertex_of.size()));
    if (inserted) {
      if (vertex_of.size() > std::numeric_limits<std::uint32_t>::max())
        return parse_error(fmt::format("OBJ model `{}` exceeds 32-bit vertex indices", escape_invalid_utf8(model.name)));
      const auto p = static_cast<std::size_t>(corner.vertex_index);
      model.positions.insert(model.positions.end(), attrib.vertices.begin() + 3 * p,
                             attrib.vertices.begin() + 3 * p + 3);
      if (with_normals) {
        const auto n = static_cast<std::size_t>(normal);
        model.normals.insert(model.normals.end(), attrib.normals.begin() + 3 * n, attrib.normals.begin() + 3 * n + 3);
      }
      if (with_texcoords) {
        const auto t = static_cast<std::size_t>(texcoord);
        model.texcoords.insert(model.texcoords.end(), attrib.texcoords.begin() + 2 * t,
                               attrib.texcoords.begin() + 2 * t + 2);
      }
    }
    model.indices.push_back(it->second);
  }
  return model;
}

}  // namespace

std::expected<std::vector<ObjModel>, LoadError> read_obj_models(std::string_view file_bytes) {
  const auto text_bytes = utf8_text(file_bytes);
  if (!text_bytes) return parse_error(text_bytes.error());
  const std::string_view bytes = *text_bytes;
  if (const FaceCorners face = largest_face(bytes); face.corners > kMaxFaceCorners)
    return parse_error(fmt::format("OBJ face at line {} has {} corners; faces of at most {} corners are read",
                                   face.line, face.corners, kMaxFaceCorners));
  if (auto checked = check_face_indices(bytes); !checked) return std::unexpected(std::move(checked.error()));
  tinyobj::ObjReaderConfig config;
  config.triangulate = true;
  config.vertex_color = false;
  tinyobj::ObjReader reader;
  // An empty material text: `mtllib` references load nothing, and materials are not used.
  std::string text(bytes);
  comment_out_tags(text);
  if (!reader.ParseFromString(text, std::string(), config)) {
    std::string_view message = reader.Error();
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.remove_suffix(1);
    return parse_error(detail::library_message(message));
  }
  std::vector<ObjModel> models;
  models.reserve(reader.GetShapes().size());
  for (const tinyobj::shape_t& shape : reader.GetShapes()) {
    // Points and lines live beside the faces; a shape with only those is no model.
    if (shape.mesh.indices.empty()) continue;
    auto model = single_index_model(reader.GetAttrib(), shape);
    if (!model) return std::unexpected(std::move(model.error()));
    models.push_back(std::move(*model));
  }
  if (auto checked = check_coordinates(bytes); !checked) return std::unexpected(std::move(checked.error()));
  return models;
}

MeshData obj_model_to_mesh(const ObjModel& model, std::string name) {
  MeshData mesh;
  mesh.name = std::move(name);
  mesh.vertices.reserve(model.positions.size() / 3);
  for (std::size_t i = 0; i + 3 <= model.positions.size(); i += 3)
    mesh.vertices.emplace_back(model.positions[i], model.positions[i + 1], model.positions[i + 2]);
  std::vector<Vec3u> triangles;
  triangles.reserve(model.indices.size() / 3);
  for (std::size_t i = 0; i + 3 <= model.indices.size(); i += 3)
    triangles.emplace_back(model.indices[i], model.indices[i + 1], model.indices[i + 2]);
  mesh.triangles = std::move(triangles);
  if (!model.texcoords.empty()) {
    std::vector<Eigen::Vector2f> texcoord;
    texcoord.reserve(model.texcoords.size() / 2);
    for (std::size_t i = 0; i + 2 <= model.texcoords.size(); i += 2)
      texcoord.emplace_back(model.texcoords[i], 1.0f - model.texcoords[i + 1]);
    mesh.texcoord = std::move(texcoord);
  }
  if (!model.normals.empty()) {
    std::vector<Eigen::Vector3f> normal;
    normal.reserve(model.normals.size() / 3);
    for (std::size_t i = 0; i + 3 <= model.normals.size(); i += 3)
      normal.emplace_back(model.normals[i], model.normals[i + 1], model.normals[i + 2]);
    mesh.normal = std::move(normal);
  }
  return mesh;
}

}  // namespace common_compiler::mesh
