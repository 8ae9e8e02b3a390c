#pragma once

// The MessagePack form of the packed mesh arrays (binary_mesh_deser.hpp): besides nil
// (for the optional arrays) and an array of vector values, a field may hold one bin of
// packed little-endian elements, parsed whole by the element kind's packed parser.
//
// The generic reader finds `read_msgpack_with` by argument-dependent lookup where
// MeshData's reader is compiled (compiled_forms.hpp includes this header).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "velkora_scene_descriptor/mesh/binary_mesh_deser.hpp"
#include "velkora_scene_descriptor/serde/msgpack.hpp"

namespace velkora_scene_descriptor::mesh::binary_mesh_deser {

/// The packed parser of elements of kind V.
template <class V>
std::expected<std::vector<V>, std::string> parse_packed_array(std::span<const std::uint8_t> bytes) {
  if constexpr (std::is_same_v<V, Vec2>) {
    return parse_f32_vec2(bytes);
  } else if constexpr (std::is_same_v<V, Vec3>) {
    return parse_f32_vec3(bytes);
  } else if constexpr (std::is_same_v<V, Vec4>) {
    return parse_f32_vec4(bytes);
  } else {
    static_assert(std::is_same_v<V, Vec3u>, "packed arrays hold Vec2, Vec3, Vec4 or Vec3u");
    return parse_u32_vec3u(bytes);
  }
}

/// nil (when the array is optional), an array of vector values, or a bin of packed
/// elements. A str whose bytes are not UTF-8 is parsed as such a bin, but when they do
/// not parse the error is the UTF-8 one; a str of text is refused like any other value,
/// with "invalid type: {found}, expected {reader.expecting}".
template <class V, bool Nullable>
serde::ReadResult<typename MeshArrayReader<V, Nullable>::value_type> read_msgpack_with(
    const MeshArrayReader<V, Nullable>& reader, serde::MsgpackReader& rd) {
  using serde::MarkerFamily;
  using Value = typename MeshArrayReader<V, Nullable>::value_type;
  serde::ReadResult<std::uint8_t> marker = rd.take_marker();
  if (!marker) return std::unexpected(std::move(marker.error()));
  const MarkerFamily family = serde::family_of(*marker);
  if (Nullable && family == MarkerFamily::Nil) return Value{};
  if (family == MarkerFamily::Array) {
    rd.put_back(*marker);
    auto list = serde::read_msgpack<std::vector<V>>(rd);
    if (!list) return std::unexpected(std::move(list.error()));
    return Value(std::move(*list));
  }
  if (family != MarkerFamily::Bin && family != MarkerFamily::Str) {
    return std::unexpected(rd.unexpected(*marker, reader.expecting));
  }
  serde::ReadResult<std::uint32_t> length = rd.read_length(*marker);
  if (!length) return std::unexpected(std::move(length.error()));
  serde::ReadResult<std::span<const std::uint8_t>> bytes = rd.take_bytes(*length);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  std::optional<serde::ReadError> not_text;
  if (family == MarkerFamily::Str) {
    not_text = serde::utf8_failure(*bytes);
    if (!not_text) {
      return std::unexpected(serde::invalid_type(serde::found::string(serde::as_text(*bytes)), reader.expecting));
    }
  }
  auto elements = parse_packed_array<V>(*bytes);
  if (!elements) return std::unexpected(not_text ? std::move(*not_text) : serde::ReadError{std::move(elements.error())});
  return Value(std::move(*elements));
}

}  // namespace velkora_scene_descriptor::mesh::binary_mesh_deser
