#pragma once

// Base64 of RFC 4648, standard alphabet ('+', '/'), canonical padding required.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace common_compiler::mesh {

/// The decoded bytes, or "invalid length {}" (not a multiple of 4), "invalid byte {} at
/// offset {}" (outside the alphabet, or '=' before the end), "invalid last symbol at offset
/// {}" (padding leaves bits that are not zero).
std::expected<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text);

}  // namespace common_compiler::mesh
