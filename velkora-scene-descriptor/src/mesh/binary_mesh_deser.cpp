/*
 * Decodes packed little-endian bytes into vectors of floats or unsigned integers. The public
 * functions choose the element type and its name for messages, and parse_packed does the length
 * check and the decoding for each of them.
 */
#include "velkora_scene_descriptor/mesh/binary_mesh_deser.hpp"

#include <bit>

#include <fmt/format.h>

namespace velkora_scene_descriptor::mesh::binary_mesh_deser {

namespace {

/// The 4 bytes at `at`, least significant first.
std::uint32_t little_endian_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  // The caller must ensure that four bytes exist from at onwards. Bytes 00 00 80 3F give
  // 0x3F800000 on a host of either byte order.
  return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
         std::uint32_t(bytes[at + 3]) << 24;
}

/// Elements of V, each V::SizeAtCompileTime components of 4 bytes; `kind` names V in the
/// length message.
template <class V>
std::expected<std::vector<V>, std::string> parse_packed(std::span<const std::uint8_t> bytes, std::string_view kind) {
  constexpr std::size_t components = V::SizeAtCompileTime;
  constexpr std::size_t size = components * 4;
  // A three-component element takes 12 bytes, so 24 bytes give two elements and 25 are refused.
  // This check also keeps the reads below in bounds. Empty input gives an empty vector.
  if (bytes.size() % size != 0) {
    return std::unexpected(
        fmt::format("invalid byte length {} for {} array (must be multiple of {})", bytes.size(), kind, size));
  }
  std::vector<V> elements(bytes.size() / size);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    for (std::size_t j = 0; j < components; ++j) {
      const std::uint32_t word = little_endian_u32(bytes, i * size + j * 4);
      if constexpr (std::is_same_v<typename V::Scalar, float>) {
        // Reinterprets the bits without converting the number, so 0x3F800000 becomes 1.0; NaN and
        // infinity pass through unchanged.
        elements[i][j] = std::bit_cast<float>(word);
      } else {
        elements[i][j] = word;
      }
    }
  }
  return elements;
}

}  // namespace

std::expected<std::vector<Vec2>, std::string> parse_f32_vec2(std::span<const std::uint8_t> bytes) {
  return parse_packed<Vec2>(bytes, "Vec2");
}

std::expected<std::vector<Vec3>, std::string> parse_f32_vec3(std::span<const std::uint8_t> bytes) {
  return parse_packed<Vec3>(bytes, "Vec3");
}

std::expected<std::vector<Vec4>, std::string> parse_f32_vec4(std::span<const std::uint8_t> bytes) {
  return parse_packed<Vec4>(bytes, "Vec4");
}

std::expected<std::vector<Vec3u>, std::string> parse_u32_vec3u(std::span<const std::uint8_t> bytes) {
  return parse_packed<Vec3u>(bytes, "Vec3u");
}

}  // namespace velkora_scene_descriptor::mesh::binary_mesh_deser
