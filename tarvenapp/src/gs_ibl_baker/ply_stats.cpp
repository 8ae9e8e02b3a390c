/*
 * Computes the bounds and coordinate sums of the vertices in a binary little-endian PLY file held
 * in memory. The text header is parsed first for the format, the vertex count and the vertex
 * properties; the property sizes then give the record stride and the byte offsets of x, y and z.
 * Once the declared data is known to fit in the file, one pass over the records fills PlyStats.
 * Malformed input ends in an error text, not in partial figures.
 */
#include "tarvenapp/gs_ibl_baker/ply_stats.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "tarven_utils/float_ops.hpp"
#include "tarven_utils/text.hpp"
#include "tarven_utils/utf8.hpp"
#include "tarven_utils/words.hpp"

namespace tarvenapp::gs_ibl_baker::imp {

namespace {

/// Size in bytes of a PLY scalar type, 0 for an unknown one (including "list").
std::size_t scalar_size(std::string_view type) {
  for (const std::string_view t : {"char", "int8", "uchar", "uint8"})
    if (type == t) return 1;
  for (const std::string_view t : {"short", "int16", "ushort", "uint16"})
    if (type == t) return 2;
  for (const std::string_view t : {"int", "int32", "uint", "uint32", "float", "float32"})
    if (type == t) return 4;
  for (const std::string_view t : {"double", "float64"})
    if (type == t) return 8;
  return 0;
}

/// A decimal 32-bit unsigned count with an optional leading "+".
std::optional<std::uint32_t> parse_count(std::string_view text) {
  // One plus sign is dropped because from_chars accepts none. "+12" gives 12, while "+", "++1",
  // "-1", "12a" and "4294967296" give nullopt.
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// count stays empty when there is no vertex element or its number cannot be parsed. properties
// keeps the order of the file, on which the offsets depend.
struct PlyHeader {
  std::string format;
  std::optional<std::uint32_t> count;
  std::vector<PlyProperty> properties;
};

std::expected<PlyHeader, std::string> parse_header(std::string_view header) {
  PlyHeader out;
  bool in_vertex = false;
  std::size_t start = 0;
  while (start <= header.size()) {
    // When no newline is left, the line runs to the end of the header; start then becomes size() +
    // 1 and the loop ends.
    const std::size_t newline = std::min(header.find('\n', start), header.size());
    std::string_view line = header.substr(start, newline - start);
    start = newline + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto words = tarven_utils::split_words(line);
    if (words.empty()) continue;
    if (words[0] == "element") {
      // Each element line sets the flag anew, so the properties of faces and other elements, lists
      // included, are skipped unchecked.
      in_vertex = words.size() > 1 && words[1] == "vertex";
      if (in_vertex) out.count = words.size() > 2 ? parse_count(words[2]) : std::nullopt;
    } else if (words[0] == "property" && in_vertex) {
      if (words.size() < 3) return std::unexpected("invalid PLY property line");
      // A list property inside the vertex element has no fixed size and fails here, since the
      // records must share one stride.
      const std::size_t size = scalar_size(words[1]);
      if (size == 0) return std::unexpected(fmt::format("unsupported PLY scalar type `{}`", words[1]));
      out.properties.push_back({std::string(words[2]), std::string(words[1]), size});
    } else if (words[0] == "format" && words.size() > 1) {
      out.format = std::string(words[1]);
    }
  }
  return out;
}

template <class T>
T read_le(std::span<const std::uint8_t> bytes, std::size_t offset) {
  // The bytes are copied without swapping, which matches the file only on a little-endian host.
  static_assert(std::endian::native == std::endian::little);
  T value;
  // memcpy is used because an offset into the file need not be aligned for T.
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

}  // namespace

// Needs a count above zero, which ply_stats ensures by refusing a file with no vertices.
std::array<float, 3> PlyStats::mean() const {
  const auto n = static_cast<float>(count);
  return {sum[0] / n, sum[1] / n, sum[2] / n};
}

std::expected<std::pair<std::string, std::size_t>, std::string> property_offset(
    std::span<const PlyProperty> properties, std::string_view name) {
  // Records are packed, so an offset is the sum of the sizes before it: after a double and a uchar
  // the next property starts at byte 9.
  std::size_t offset = 0;
  for (const PlyProperty& property : properties) {
    if (property.name == name) return std::pair{property.type, offset};
    offset += property.size;
  }
  return std::unexpected(fmt::format("missing PLY property `{}`", name));
}

std::expected<float, std::string> read_scalar_f32(std::span<const std::uint8_t> bytes, std::size_t offset,
                                                  std::string_view type) {
  // Doubles are narrowed to float. Integer types have a size in scalar_size, so they may stand in
  // a record, but they are refused as coordinates.
  if (type == "float" || type == "float32") return read_le<float>(bytes, offset);
  if (type == "double" || type == "float64") return static_cast<float>(read_le<double>(bytes, offset));
  return std::unexpected(fmt::format("PLY coordinate property must be float or double, got `{}`", type));
}

std::expected<PlyStats, std::string> ply_stats(std::span<const std::uint8_t> file) {
  const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  const std::size_t marker = text.find("end_header");
  if (marker == std::string_view::npos) return std::unexpected("missing PLY end_header");
  // At most one line ending (LF, CR or CR LF) is skipped after the marker. The byte after it is
  // the first of the payload, even if it looks like white space.
  std::size_t payload = marker + std::string_view("end_header").size();
  if (payload < text.size() && text[payload] == '\r') ++payload;
  if (payload < text.size() && text[payload] == '\n') ++payload;

  const std::string_view header_bytes = text.substr(0, marker);
  if (!tarven_utils::text::is_valid_utf8(header_bytes))
    return std::unexpected(
        fmt::format("PLY header is not UTF-8: {}", "invalid UTF-8 sequence in the bytes before end_header"));
  auto header = parse_header(header_bytes);
  if (!header) return std::unexpected(header.error());
  if (header->format != "binary_little_endian") return std::unexpected("only binary_little_endian PLY stats are supported");
  if (!header->count) return std::unexpected("missing PLY vertex count");
  // A count of zero would leave the bounds infinite and make mean() divide by zero.
  if (*header->count == 0) return std::unexpected("PLY contains no vertices");

  std::size_t stride = 0;
  for (const PlyProperty& property : header->properties) stride += property.size;
  std::array<std::pair<std::string, std::size_t>, 3> axes;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    auto found = property_offset(header->properties, std::array{"x", "y", "z"}[axis]);
    if (!found) return std::unexpected(found.error());
    axes[axis] = *found;
  }

  // payload + stride × count in 64 bits; a header may declare more than the address space.
  std::uint64_t data_bytes = 0;
  std::uint64_t end = 0;
  // With payload 100, stride 12 and count 2, end is 124: a file of 124 bytes passes and one of 123
  // fails. The loop below relies on this, as read_scalar_f32 does no bounds check.
  if (__builtin_mul_overflow(std::uint64_t{stride}, std::uint64_t{*header->count}, &data_bytes) ||
      __builtin_add_overflow(std::uint64_t{payload}, data_bytes, &end) || end > file.size())
    return std::unexpected("PLY payload is shorter than the declared vertex data");

  PlyStats stats;
  stats.count = *header->count;
  // The bounds start at opposite infinities, so the first finite value on an axis replaces both.
  stats.min.fill(std::numeric_limits<float>::infinity());
  stats.max.fill(-std::numeric_limits<float>::infinity());
  stats.sum.fill(0.0F);
  for (std::uint32_t vertex = 0; vertex < stats.count; ++vertex) {
    const std::size_t record = payload + std::size_t{vertex} * stride;
    for (std::size_t axis = 0; axis < 3; ++axis) {
      auto value = read_scalar_f32(file, record + axes[axis].second, axes[axis].first);
      if (!value) return std::unexpected(value.error());
      stats.min[axis] = tarven_utils::fmin(stats.min[axis], *value);
      stats.max[axis] = tarven_utils::fmax(stats.max[axis], *value);
      stats.sum[axis] += *value;
    }
  }
  return stats;
}

std::string vec3_text(const std::array<float, 3>& v) {
  using tarven_utils::text::debug;
  return fmt::format("Vec3({}, {}, {})", debug(v[0]), debug(v[1]), debug(v[2]));
}

}  // namespace tarvenapp::gs_ibl_baker::imp
