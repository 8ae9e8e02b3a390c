#include "common_compiler/mesh/stl.hpp"

#include "mesh_parse_error.hpp"
#include "number_token.hpp"
#include "read_regular_file.hpp"

#include <fmt/format.h>
#include <tarven_utils/text.hpp>
#include <tarven_utils/text_encoding.hpp>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace common_compiler::mesh {

using tarven_utils::text::quoted_excerpt;
using tarven_utils::text::utf8_text;

namespace {

using error::LoadError;
using velkora_scene_descriptor::mesh::MeshData;

struct Facet {
  Eigen::Vector3f normal;
  std::array<Eigen::Vector3f, 3> corners;
};

using detail::parse_error;

// Binary layout: an 80-byte header, a little-endian u32 facet count, then 50 bytes per
// facet (normal and three corners as twelve little-endian f32, and a u16 attribute).
constexpr std::size_t header_size = 84;
constexpr std::size_t facet_size = 50;

float le_f32(const char* at) {
  std::uint32_t bits;
  std::memcpy(&bits, at, 4);
  if constexpr (std::endian::native == std::endian::big) bits = std::byteswap(bits);
  return std::bit_cast<float>(bits);
}

std::uint32_t le_u32(const char* at) {
  std::uint32_t value;
  std::memcpy(&value, at, 4);
  if constexpr (std::endian::native == std::endian::big) value = std::byteswap(value);
  return value;
}

std::vector<Facet> read_binary(std::string_view bytes, std::uint32_t count) {
  std::vector<Facet> facets(count);
  const char* at = bytes.data() + header_size;
  for (Facet& facet : facets) {
    auto vec = [&](int k) { return Eigen::Vector3f(le_f32(at + 12 * k), le_f32(at + 12 * k + 4), le_f32(at + 12 * k + 8)); };
    facet.normal = vec(0);
    facet.corners = {vec(1), vec(2), vec(3)};
    at += facet_size;
  }
  return facets;
}

// Whitespace-separated words with the line each starts on; LF, CRLF and a lone CR each
// end a line.
class Words {
public:
  explicit Words(std::string_view text) : text_(text) {}

  std::optional<std::string_view> next() {
    while (pos_ < text_.size() && is_space(text_[pos_])) {
      if (ends_line(pos_)) ++line_;
      ++pos_;
    }
    if (pos_ == text_.size()) return std::nullopt;
    std::size_t start = pos_;
    while (pos_ < text_.size() && !is_space(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // The rest of the current line (a solid's name), without its line break.
  void skip_line() {
    while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
  }

  std::size_t line() const { return line_; }

private:
  bool ends_line(std::size_t at) const {
    return text_[at] == '\n' || (text_[at] == '\r' && (at + 1 == text_.size() || text_[at + 1] != '\n'));
  }

  static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

std::expected<std::vector<Facet>, LoadError> read_ascii(std::string_view text) {
  Words words(text);
  std::vector<Facet> facets;
  auto unexpected_word = [&](std::string_view expected, std::optional<std::string_view> found) {
    if (!found) return parse_error(fmt::format("ASCII STL: expected {}, found end of file", expected));
    return parse_error(
        fmt::format("ASCII STL line {}: expected {}, found {}", words.line(), expected, quoted_excerpt(*found)));
  };
  auto keyword = [&](std::string_view word) -> std::expected<void, LoadError> {
    auto found = words.next();
    if (found != word) return unexpected_word(fmt::format("`{}`", word), found);
    return {};
  };
  auto vec = [&]() -> std::expected<Eigen::Vector3f, LoadError> {
    Eigen::Vector3f v;
    for (int k = 0; k < 3; ++k) {
      const auto found = words.next();
      const std::optional<float> value = found ? detail::read_decimal_f32(*found) : std::nullopt;
      if (!value) return unexpected_word("a number", found);
      v[k] = *value;
    }
    return v;
  };

  // One or more solids, each "solid [name]" facets "endsolid [name]".
  auto word = words.next();
  if (word != "solid") return unexpected_word("`solid`", word);
  words.skip_line();
  while (true) {
    word = words.next();
    if (word == "endsolid") {
      words.skip_line();
      word = words.next();
      if (!word) return facets;
      if (word != "solid") return unexpected_word("`solid` or end of file", word);
      words.skip_line();
      continue;
    }
    if (word != "facet") return unexpected_word("`facet` or `endsolid`", word);
    Facet facet;
    if (auto r = keyword("normal"); !r) return std::unexpected(r.error());
    auto normal = vec();
    if (!normal) return std::unexpected(normal.error());
    facet.normal = *normal;
    if (auto r = keyword("outer"); !r) return std::unexpected(r.error());
    if (auto r = keyword("loop"); !r) return std::unexpected(r.error());
    for (Eigen::Vector3f& corner : facet.corners) {
      if (auto r = keyword("vertex"); !r) return std::unexpected(r.error());
      auto v = vec();
      if (!v) return std::unexpected(v.error());
      corner = *v;
    }
    if (auto r = keyword("endloop"); !r) return std::unexpected(r.error());
    if (auto r = keyword("endfacet"); !r) return std::unexpected(r.error());
    facets.push_back(facet);
  }
}

bool starts_with_solid(std::string_view bytes) {
  std::size_t start = bytes.find_first_not_of(" \t\r\n");
  return start != std::string_view::npos && bytes.substr(start).starts_with("solid");
}

// Binary when the size matches the facet count exactly (a binary header may itself begin
// with "solid", a byte-order mark or anything else); otherwise ASCII when the text after a
// UTF-8 byte-order mark begins with "solid"; otherwise UTF-16 text, or a binary file that is
// too short or truncated.
std::expected<std::vector<Facet>, LoadError> read_facets(std::string_view bytes) {
  std::optional<std::uint64_t> count;
  if (bytes.size() >= header_size) {
    count = le_u32(bytes.data() + 80);
    if (header_size + *count * facet_size == bytes.size()) return read_binary(bytes, static_cast<std::uint32_t>(*count));
  }
  const auto text = utf8_text(bytes);
  if (!text) return parse_error(fmt::format("STL: {}", text.error()));
  if (starts_with_solid(*text)) return read_ascii(*text);
  if (!count) return parse_error(fmt::format("binary STL needs at least {} bytes, found {}", header_size, bytes.size()));
  return parse_error(fmt::format("binary STL with {} facets needs {} bytes, found {}", *count,
                                 header_size + *count * facet_size, bytes.size()));
}

}  // namespace

std::expected<MeshData, LoadError> read_stl_file(const std::filesystem::path& path) {
  auto bytes = read_regular_file(path);
  if (!bytes)
    return std::unexpected(
        LoadError{LoadError::IoError{tarven_utils::path::PathError{path, std::move(bytes.error()), "read_to_buf failed"}}});
  return read_stl_buf(*bytes);
}

std::expected<MeshData, LoadError> read_stl_buf(std::string_view bytes) {
  auto facets = read_facets(bytes);
  if (!facets) return std::unexpected(std::move(facets.error()));
  // Vertex indices are 32-bit: three per facet.
  if (facets->size() > std::numeric_limits<std::uint32_t>::max() / 3)
    return parse_error(fmt::format("STL with {} facets exceeds 32-bit vertex indices", facets->size()));
  // Built from a character: GCC 12 misreads the copy of a literal here as overlapping
  // (-Wrestrict) once the sanitizers instrument it.
  MeshData mesh;
  mesh.name = std::string(1, '0');
  mesh.vertices.reserve(3 * facets->size());
  std::vector<Eigen::Vector3f> normals;
  normals.reserve(3 * facets->size());
  std::vector<velkora_scene_descriptor::mesh::binary_mesh_deser::Vec3u> triangles;
  triangles.reserve(facets->size());
  bool any_normal = false;
  std::uint32_t next = 0;
  for (const Facet& facet : *facets) {
    for (const Eigen::Vector3f& corner : facet.corners) {
      mesh.vertices.push_back(corner);
      normals.push_back(facet.normal);
    }
    triangles.emplace_back(next, next + 1, next + 2);
    next += 3;
    // A plain component sum: files that write zero normals (or all pointing one way
    // negative) count as having none.
    if (facet.normal.x() + facet.normal.y() + facet.normal.z() > 0.001f) any_normal = true;
  }
  mesh.triangles = std::move(triangles);
  if (any_normal) mesh.normal = std::move(normals);
  return mesh;
}

}  // namespace common_compiler::mesh
