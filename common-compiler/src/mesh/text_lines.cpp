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
  auto utf16 = [](std::string_view order) {
    return std::unexpected("the file is UTF-16 text (" + std::string(order) + "), which is not read: save it as UTF-8");
  };
  if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
  if (bytes.starts_with("\xFF\xFE")) return utf16("little-endian");
  if (bytes.starts_with("\xFE\xFF")) return utf16("big-endian");
  auto ascii = [](char c) { return c == '\t' || c == '\n' || c == '\r' || (c >= ' ' && c <= '~'); };
  if (bytes.size() >= 2 && bytes[0] == '\0' && ascii(bytes[1])) return utf16("big-endian, without a byte-order mark");
  if (bytes.size() >= 2 && ascii(bytes[0]) && bytes[1] == '\0') return utf16("little-endian, without a byte-order mark");
  return bytes;
}

}  // namespace common_compiler::mesh::detail
