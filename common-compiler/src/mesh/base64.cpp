/*
 * Decodes Base64 strictly: length, symbols and leftover bits are each checked, and the first
 * violation ends the call with a message instead of partial bytes.
 */
#include "base64.hpp"

#include <fmt/format.h>

#include <array>

namespace common_compiler::mesh {

namespace {

// Indexed by unsigned byte value; -1 marks bytes outside the alphabet, '=' included.
constexpr std::array<std::int8_t, 256> symbol_values = [] {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}();

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::unexpected(fmt::format("invalid length {}", text.size()));
  // '=' may only end the text, one or two of them.
  std::size_t padding = 0;
  // In "A===" only the last two '=' count as padding; the one at offset 1 then fails the symbol
  // lookup.
  if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  const std::size_t symbols = text.size() - padding;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (std::size_t i = 0; i < symbols; ++i) {
    const std::int8_t value = symbol_values[static_cast<unsigned char>(text[i])];
    if (value < 0)
      return std::unexpected(fmt::format("invalid byte {} at offset {}", static_cast<unsigned>(static_cast<unsigned char>(text[i])), i));
    // "TWE=" has the values 19, 22, 4: the first two make 1238, giving byte 77 and leaving 6; with
    // 4 that makes 388, giving byte 97 and leaving 0.
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> bit_count));
      bits &= (1u << bit_count) - 1;
    }
  }
  // With one '=' two bits are left over, with two '=' four: canonical text has them zero.
  if (bits != 0) return std::unexpected(fmt::format("invalid last symbol at offset {}", symbols - 1));
  return bytes;
}

}  // namespace common_compiler::mesh
