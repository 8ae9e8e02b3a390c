#pragma once

// The arrays of in-memory mesh data: a list of small vectors, or (in binary encodings) one
// byte string of packed little-endian numbers.
//
// Packed form of n elements of size k: exactly n·k bytes, no header; element i occupies
// bytes [i·k, (i+1)·k), its components in order, each 4 bytes least significant first.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <Eigen/Core>

#include "velkora_scene_descriptor/serde/json.hpp"

namespace velkora_scene_descriptor::mesh::binary_mesh_deser {

using Vec2 = Eigen::Vector2f;
using Vec3 = Eigen::Vector3f;
using Vec4 = Eigen::Vector4f;
/// Three vertex indices of a triangle.
using Vec3u = Eigen::Matrix<std::uint32_t, 3, 1>;

/// Packed elements, or "invalid byte length {} for Vec2 array (must be multiple of 8)".
std::expected<std::vector<Vec2>, std::string> parse_f32_vec2(std::span<const std::uint8_t> bytes);
/// Packed elements, or "invalid byte length {} for Vec3 array (must be multiple of 12)".
std::expected<std::vector<Vec3>, std::string> parse_f32_vec3(std::span<const std::uint8_t> bytes);
/// Packed elements, or "invalid byte length {} for Vec4 array (must be multiple of 16)".
std::expected<std::vector<Vec4>, std::string> parse_f32_vec4(std::span<const std::uint8_t> bytes);
/// Packed elements, or "invalid byte length {} for Vec3u array (must be multiple of 12)".
std::expected<std::vector<Vec3u>, std::string> parse_u32_vec3u(std::span<const std::uint8_t> bytes);

/// The reader of one array field of `MeshData`: a list of vectors of kind V (each an
/// array of exactly as many numbers as V has components), null for an absent array when
/// `Nullable`, and anything else "invalid type: {}, expected {expecting}".
template <class V, bool Nullable>
struct MeshArrayReader {
  using value_type = std::conditional_t<Nullable, std::optional<std::vector<V>>, std::vector<V>>;

  std::string_view expecting;

  serde::ReadResult<value_type> read_json(serde::JsonReader& de) const {
    std::optional<std::uint8_t> peek = de.parse_whitespace();
    if (!peek) return std::unexpected(de.error(serde::JsonSyntax::EofWhileParsingValue));
    if (Nullable && *peek == 'n') {
      de.eat_char();
      if (auto r = de.parse_ident("ull"); !r) return std::unexpected(r.error());
      return value_type{};
    }
    if (*peek != '[') return std::unexpected(de.peek_invalid_type(expecting));
    auto text = [this] { return std::string(expecting); };
    auto list = serde::json_detail::read_seq<std::vector<V>>(
        de, text, [&de](auto& has_next) -> serde::ReadResult<std::vector<V>> {
          std::vector<V> elements;
          while (true) {
            serde::ReadResult<bool> present = has_next();
            if (!present) return std::unexpected(present.error());
            if (!*present) return elements;
            auto element = serde::read_json<V>(de);
            if (!element) return std::unexpected(std::move(element.error()));
            elements.push_back(*element);
          }
        });
    if (!list) return std::unexpected(std::move(list.error()));
    return value_type(std::move(*list));
  }
};

inline constexpr MeshArrayReader<Vec3, false> vec3_array{"array of Vec3 or binary bytes"};
inline constexpr MeshArrayReader<Vec3u, true> option_vec3u_array{"null, array of Vec3u, or binary bytes"};
inline constexpr MeshArrayReader<Vec2, true> option_vec2_array{"null, array of Vec2, or binary bytes"};
inline constexpr MeshArrayReader<Vec3, true> option_vec3_array{"null, array of Vec3, or binary bytes"};
inline constexpr MeshArrayReader<Vec4, true> option_vec4_array{"null, array of Vec4, or binary bytes"};

}  // namespace velkora_scene_descriptor::mesh::binary_mesh_deser
