#include "velkora_scene_descriptor/serde/utf8_error.hpp"

#include <cstdint>

#include <fmt/format.h>

namespace velkora_scene_descriptor::serde {

std::string Utf8Error::text() const {
  if (error_len) return fmt::format("invalid utf-8 sequence of {} bytes from index {}", *error_len, valid_up_to);
  return fmt::format("incomplete utf-8 byte sequence from index {}", valid_up_to);
}

namespace {

bool continuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

/// The allowed range of the byte after `lead` (Unicode table 3-7): narrower after
/// E0 (no overlong), ED (no surrogate), F0 (no overlong) and F4 (nothing past U+10FFFF).
bool second_byte_fits(std::uint8_t lead, std::uint8_t byte) {
  switch (lead) {
    case 0xE0: return byte >= 0xA0 && byte <= 0xBF;
    case 0xED: return byte >= 0x80 && byte <= 0x9F;
    case 0xF0: return byte >= 0x90 && byte <= 0xBF;
    case 0xF4: return byte >= 0x80 && byte <= 0x8F;
    default: return continuation(byte);
  }
}

/// Bytes of the sequence that `lead` starts; 0 for a byte that starts none.
std::size_t sequence_width(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::optional<Utf8Error> first_utf8_error(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size();
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t lead = bytes[at];
    const std::size_t width = sequence_width(lead);
    if (width == 0) return Utf8Error{at, 1};
    // Count the bytes after the lead that continue the sequence correctly.
    for (std::size_t k = 1; k < width; ++k) {
      if (at + k >= size) return Utf8Error{at, std::nullopt};
      const bool fits = k == 1 ? second_byte_fits(lead, bytes[at + k]) : continuation(bytes[at + k]);
      if (!fits) return Utf8Error{at, k};
    }
    at += width;
  }
  return std::nullopt;
}

}  // namespace velkora_scene_descriptor::serde
