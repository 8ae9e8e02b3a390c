/*
 * Decodes a binary little-endian PLY file held in memory into a Gaussian cloud. The text header is
 * parsed first into a VertexLayout, which gives the byte offset of each vertex property, the
 * record size and where the records start. decode_ply_cloud then looks up the properties it needs
 * by name, checks that the declared records fit in the buffer, and converts each record from its
 * stored encoding to plain values. Errors travel back as strings, and the loader's load puts the
 * asset path in front of them.
 */
#include "app_framework/gsplat/ply_cloud_loader.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "tarven_utils/words.hpp"

namespace app_framework::gsplat {

namespace {

enum class Scalar { I8, U8, I16, U16, I32, U32, F32, F64 };

struct Property {
  std::string name;
  Scalar type;
  // Bytes from the start of a vertex record, not from the start of the file.
  std::size_t offset;
};

// Gives the type and its size in bytes, accepting both PLY spellings, so "float" and "float32"
// both yield F32 and 4. Anything else, including "list", gives nullopt, which read_header turns
// into an error because the stride would be unknown.
std::optional<std::pair<Scalar, std::size_t>> scalar_of(std::string_view type) {
  static constexpr std::array<std::tuple<std::string_view, Scalar, std::size_t>, 16> table{{
      {"char", Scalar::I8, 1},     {"int8", Scalar::I8, 1},      {"uchar", Scalar::U8, 1},
      {"uint8", Scalar::U8, 1},    {"short", Scalar::I16, 2},    {"int16", Scalar::I16, 2},
      {"ushort", Scalar::U16, 2},  {"uint16", Scalar::U16, 2},   {"int", Scalar::I32, 4},
      {"int32", Scalar::I32, 4},   {"uint", Scalar::U32, 4},     {"uint32", Scalar::U32, 4},
      {"float", Scalar::F32, 4},   {"float32", Scalar::F32, 4},  {"double", Scalar::F64, 8},
      {"float64", Scalar::F64, 8},
  }};
  for (const auto& [name, scalar, size] : table)
    if (name == type) return std::pair{scalar, size};
  return std::nullopt;
}

template <class T>
T read_le(const std::byte* at) {
  // The bytes are copied without swapping, so a big-endian host must not compile this.
  static_assert(std::endian::native == std::endian::little);
  T value;
  // Records are packed, so a float after a single uchar sits at offset 1; memcpy reads it where a
  // cast pointer would be misaligned.
  std::memcpy(&value, at, sizeof(T));
  return value;
}

// Converts by value without normalising: a U8 of 255 becomes 255.0, not 1.0. F64 and large 32-bit
// integers lose precision.
float read_as_float(const std::byte* at, Scalar type) {
  switch (type) {
    case Scalar::I8: return static_cast<float>(read_le<std::int8_t>(at));
    case Scalar::U8: return static_cast<float>(read_le<std::uint8_t>(at));
    case Scalar::I16: return static_cast<float>(read_le<std::int16_t>(at));
    case Scalar::U16: return static_cast<float>(read_le<std::uint16_t>(at));
    case Scalar::I32: return static_cast<float>(read_le<std::int32_t>(at));
    case Scalar::U32: return static_cast<float>(read_le<std::uint32_t>(at));
    case Scalar::F32: return read_le<float>(at);
    case Scalar::F64: return static_cast<float>(read_le<double>(at));
  }
  return 0.0F;
}

struct VertexLayout {
  std::uint64_t count = 0;
  // Bytes per record, the sum of all property sizes; unneeded properties count too, since they
  // still take up space.
  std::size_t stride = 0;
  std::vector<Property> properties;
  std::uint64_t payload = 0;  ///< offset of the first vertex
};

/// The header up to "end_header": the vertex element must be the first element, as the
/// payload is read from its start.
std::expected<VertexLayout, std::string> read_header(std::string_view text) {
  if (!text.starts_with("ply")) return std::unexpected("not a PLY file");
  const std::size_t marker = text.find("end_header");
  if (marker == std::string_view::npos) return std::unexpected("missing PLY end_header");
  VertexLayout layout;
  // Exactly one line ending is skipped, LF or CRLF. With the marker at 300, the payload starts at
  // 311 or 312; skipping more could swallow vertex bytes that happen to look like line breaks.
  layout.payload = marker + std::string_view("end_header").size();
  if (layout.payload < text.size() && text[layout.payload] == '\r') ++layout.payload;
  if (layout.payload < text.size() && text[layout.payload] == '\n') ++layout.payload;

  std::string_view format;
  int element = -1;  // -1 none yet, 0 vertex, 1 a later element
  bool has_vertex = false;
  std::string_view header = text.substr(0, marker);
  while (!header.empty()) {
    const std::size_t newline = std::min(header.find('\n'), header.size());
    const auto words = tarven_utils::split_words(header.substr(0, newline));
    // Both clamps serve a last line without a newline: find gives npos, the line becomes the whole
    // rest, and the header ends up empty, which stops the loop.
    header.remove_prefix(std::min(newline + 1, header.size()));
    if (words.empty()) continue;
    if (words[0] == "format" && words.size() > 1) {
      format = words[1];
    } else if (words[0] == "element") {
      if (words.size() > 2 && words[1] == "vertex" && element == -1) {
        const auto [end, ec] = std::from_chars(words[2].data(), words[2].data() + words[2].size(), layout.count);
        // The whole word must be a number: "12a" stops early and "-1" does not parse as unsigned,
        // so both are rejected, as is a count beyond 64 bits.
        if (ec != std::errc() || end != words[2].data() + words[2].size())
          return std::unexpected(fmt::format("invalid PLY vertex count `{}`", words[2]));
        element = 0;
        has_vertex = true;
      } else {
        if (element == -1) return std::unexpected("the PLY vertex element must come first");
        // Later elements are tolerated but their properties are skipped, so a face list neither
        // fails on its type nor adds to the vertex stride.
        element = 1;
      }
    } else if (words[0] == "property" && element == 0) {
      if (words.size() < 3) return std::unexpected("invalid PLY property line");
      const auto scalar = scalar_of(words[1]);
      if (!scalar) return std::unexpected(fmt::format("unsupported PLY vertex property type `{}`", words[1]));
      // The offset is the stride so far: three floats land at 0, 4 and 8 and leave the stride at
      // 12.
      layout.properties.push_back({std::string(words[2]), scalar->first, layout.stride});
      layout.stride += scalar->second;
    }
  }
  if (format != "binary_little_endian")
    return std::unexpected(fmt::format("unsupported PLY format `{}`; binary_little_endian is required", format));
  if (!has_vertex) return std::unexpected("missing PLY vertex element");
  return layout;
}

// The order is fixed: decode_ply_cloud addresses the values by their index here, so f[6] is
// opacity and f[10] is rot_0.
constexpr std::array<std::string_view, 14> required_properties{
    "x",       "y",       "z",       "f_dc_0",  "f_dc_1", "f_dc_2", "opacity", "scale_0", "scale_1",
    "scale_2", "rot_0",   "rot_1",   "rot_2",   "rot_3"};

}  // namespace

std::expected<GaussianCloud, std::string> decode_ply_cloud(std::span<const std::byte> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto layout = read_header(text);
  if (!layout) return std::unexpected(layout.error());

  std::array<const Property*, required_properties.size()> found{};
  for (std::size_t k = 0; k < required_properties.size(); ++k) {
    for (const Property& property : layout->properties)
      if (property.name == required_properties[k]) {
        // The first property of a given name wins. The pointer refers into layout->properties,
        // which must stay unchanged until the last record is read.
        found[k] = &property;
        break;
      }
    if (!found[k]) return std::unexpected(fmt::format("missing PLY property `{}`", required_properties[k]));
  }
  std::uint64_t data_bytes = 0;
  std::uint64_t end = 0;
  // Runs before the resize, so a huge declared count fails here rather than in the allocation.
  // Bytes after the vertices are accepted, as later elements may follow.
  if (__builtin_mul_overflow(std::uint64_t{layout->stride}, layout->count, &data_bytes) ||
      __builtin_add_overflow(layout->payload, data_bytes, &end) || end > bytes.size())
    return std::unexpected("PLY payload is shorter than the declared vertex data");

  GaussianCloud cloud;
  cloud.gaussians.resize(layout->count);
  for (std::uint64_t v = 0; v < layout->count; ++v) {
    const std::byte* record = bytes.data() + layout->payload + v * layout->stride;
    std::array<float, required_properties.size()> f{};
    for (std::size_t k = 0; k < f.size(); ++k) f[k] = read_as_float(record + found[k]->offset, found[k]->type);
    Gaussian& g = cloud.gaussians[v];
    constexpr float sh_c0 = 0.2820948F;
    g.position = {f[0], f[1], f[2]};
    // Turns the constant spherical harmonic coefficient into a colour: 0 gives 0.5 and 1 gives
    // about 0.782. Nothing is clamped, so results may leave 0 to 1.
    g.colour = {0.5F + sh_c0 * f[3], 0.5F + sh_c0 * f[4], 0.5F + sh_c0 * f[5]};
    // Opacity is stored as a logit and scale as a logarithm: a stored 0 means opacity 0.5 and
    // scale 1.
    g.opacity = 1.0F / (1.0F + std::exp(-f[6]));
    g.scale = {std::exp(f[7]), std::exp(f[8]), std::exp(f[9])};
    // Eigen's constructor takes w first, so rot_0 is the real part.
    Eigen::Quaternionf q(f[10], f[11], f[12], f[13]);
    const float norm = q.norm();
    // A zero (or non-finite) quaternion carries no rotation.
    g.rotation = norm > 0.0F && std::isfinite(norm) ? q.normalized() : Eigen::Quaternionf::Identity();
  }
  return cloud;
}

std::expected<GaussianCloud, std::string> PlyCloudLoader::load(std::span<const std::byte> bytes, const Settings&,
                                                               asset::LoadContext& context) const {
  auto cloud = decode_ply_cloud(bytes);
  if (!cloud) return std::unexpected(fmt::format("Failed to load Gaussian cloud {}: {}", context.path().to_string(),
                                                 cloud.error()));
  return cloud;
}

}  // namespace app_framework::gsplat
