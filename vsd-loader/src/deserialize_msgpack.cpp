// Reading a MessagePack file as a composition or as a bare scene.

#include <string>
#include <utility>

#include <fmt/format.h>

#include <velkora_scene_descriptor/serde/msgpack.hpp>

#include "vsd_loader/reader.hpp"

namespace vsd_loader::reader {

namespace {

namespace serde = velkora_scene_descriptor::serde;
using vsdx::VsdX;

bool is_composition_key(std::string_view key) { return key == "includes" || key == "vsd"; }

/// Whether the value is a map with a string or binary key "includes" or "vsd" (read up
/// to the first such key; a malformed value stops the look).
bool has_composition_key(std::span<const std::uint8_t> bytes) {
  serde::MsgpackReader rd(bytes);
  auto marker = rd.take_marker();
  if (!marker || serde::family_of(*marker) != serde::MarkerFamily::Map) return false;
  auto entries = rd.read_length(*marker);
  if (!entries) return false;
  for (std::uint32_t i = 0; i < *entries; ++i) {
    auto key = rd.take_marker();
    if (!key) return false;
    const serde::MarkerFamily family = serde::family_of(*key);
    if (family == serde::MarkerFamily::Str || family == serde::MarkerFamily::Bin) {
      auto length = rd.read_length(*key);
      if (!length) return false;
      auto text = rd.take_bytes(*length);
      if (!text) return false;
      if (is_composition_key(serde::as_text(*text))) return true;
    } else {
      rd.put_back(*key);
      if (!rd.skip_value()) return false;
    }
    if (!rd.skip_value()) return false;
  }
  return false;
}

/// The reader's message, placed at the byte where the read stopped unless it says so itself.
LoadError parse_error(const serde::MsgpackReadError& error) {
  std::string text = error.message();
  if (error.offset && text.find(" at byte ") == std::string::npos) text += fmt::format(" at byte {}", *error.offset);
  return LoadError{LoadError::Parse{std::move(text)}};
}

}  // namespace

std::expected<VsdX, LoadError> deserialize_vsdx_msgpack(std::span<const std::uint8_t> bytes) {
  auto composition = serde::from_msgpack<VsdX>(bytes);
  if (composition) return std::move(*composition);
  if (has_composition_key(bytes)) return std::unexpected(parse_error(composition.error()));
  auto world = serde::from_msgpack<velkora_scene_descriptor::World>(bytes);
  if (!world) return std::unexpected(parse_error(world.error()));
  VsdX wrapped;
  wrapped.vsd = std::move(*world);
  return wrapped;
}

}  // namespace vsd_loader::reader
