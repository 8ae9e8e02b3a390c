#include "quoted_input.hpp"

#include <tarven_utils/utf8.hpp>

#include <fmt/format.h>

namespace common_compiler::mesh::detail {

namespace {

/// The length of the well-formed UTF-8 sequence at the start of `bytes`, 0 when there is none.
std::size_t sequence_length(std::string_view bytes) {
  for (std::size_t n = 1; n <= 4 && n <= bytes.size(); ++n)
    if (tarven_utils::text::is_valid_utf8(bytes.substr(0, n))) return n;
  return 0;
}

/// Appends the first `limit` characters of `bytes` to `out`, escaped; returns how many
/// characters `bytes` holds in all.
std::size_t append_escaped(std::string& out, std::string_view bytes, std::size_t limit) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < bytes.size(); ++characters) {
    const std::size_t length = sequence_length(bytes.substr(i));
    if (characters < limit) {
      if (length == 0) out += fmt::format("\\x{:02x}", static_cast<unsigned char>(bytes[i]));
      else out += bytes.substr(i, length);
    }
    i += length == 0 ? 1 : length;
  }
  return characters;
}

}  // namespace

std::string reader_message(std::string_view message) {
  std::string out;
  const std::size_t characters = append_escaped(out, message, kReaderMessageCharacters);
  if (characters > kReaderMessageCharacters) out += fmt::format("… ({} bytes)", message.size());
  return out;
}

std::string escaped_text(std::string_view bytes) {
  std::string out;
  append_escaped(out, bytes, bytes.size());
  return out;
}

std::string quoted_token(std::string_view token) {
  std::string out = "`";
  const std::size_t characters = append_escaped(out, token, kQuotedCharacters);
  if (characters <= kQuotedCharacters) return out + "`";
  return out + fmt::format("…` ({} bytes)", token.size());
}

}  // namespace common_compiler::mesh::detail
