/*
 * Finds line numbers, evens out line ends and checks the encoding of text held in memory. The two
 * line functions look at the character after a CR to tell a lone one from a CRLF, so both see the
 * same lines. The encoding is judged from the first bytes alone; the rest is not looked at.
 */
#include "text_lines.hpp"

#include <algorithm>

namespace common_compiler::mesh::detail {

std::size_t line_at(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, std::min(offset, text.size()));
  std::size_t line = 1;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == '\n' || (before[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  }
  return line;
}

std::string lone_cr_as_lf(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i] == '\r' && (i + 1 == out.size() || out[i + 1] != '\n')) out[i] = '\n';
  return out;
}

std::expected<std::string_view, std::string> utf8_text(std::string_view bytes) {
  auto refused = [](std::string_view encoding) {
    return std::unexpected("text encoded as " + std::string(encoding) + " is not read; save it as UTF-8");
  };
  using namespace std::string_view_literals;
  if (bytes.starts_with("\x00\x00\xFE\xFF"sv)) return refused("UTF-32 (big-endian)");
  // Must come before the UTF-16 tests, as FF FE also begins this mark; the sv literals keep the
  // zero bytes.
  if (bytes.starts_with("\xFF\xFE\x00\x00"sv)) return refused("UTF-32 (little-endian)");
  if (bytes.starts_with("\xFE\xFF"sv)) return refused("UTF-16 (big-endian)");
  if (bytes.starts_with("\xFF\xFE"sv)) return refused("UTF-16 (little-endian)");
  // No mark: an ASCII first character leaves a zero byte beside it.
  auto ascii = [](char c) { return c == '\t' || c == '\n' || c == '\r' || (c >= ' ' && c <= '~'); };
  if (bytes.size() >= 2 && bytes[0] == '\0' && ascii(bytes[1])) return refused("UTF-16 (big-endian)");
  if (bytes.size() >= 2 && ascii(bytes[0]) && bytes[1] == '\0') return refused("UTF-16 (little-endian)");
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return bytes;
}

}  // namespace common_compiler::mesh::detail
