#include "tarven_utils/text_encoding.hpp"

#include <optional>

namespace tarven_utils::text {
namespace {

bool is_ascii_text(char c) { return c == '\t' || c == '\n' || c == '\r' || (c >= ' ' && c <= '~'); }

/// The name of a wide encoding `bytes` starts in, or none.
std::optional<std::string_view> wide_encoding(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (bytes.starts_with("\x00\x00\xFE\xFF"sv)) return "UTF-32 (big-endian)";
  if (bytes.starts_with("\xFF\xFE\x00\x00"sv)) return "UTF-32 (little-endian)";
  if (bytes.starts_with("\xFE\xFF"sv)) return "UTF-16 (big-endian)";
  if (bytes.starts_with("\xFF\xFE"sv)) return "UTF-16 (little-endian)";
  // No mark: an ASCII first character leaves a zero byte beside it.
  if (bytes.size() < 2) return std::nullopt;
  if (bytes[0] == '\0' && is_ascii_text(bytes[1])) return "UTF-16 (big-endian)";
  if (is_ascii_text(bytes[0]) && bytes[1] == '\0') return "UTF-16 (little-endian)";
  return std::nullopt;
}

}  // namespace

std::expected<std::string_view, std::string> utf8_text(std::string_view bytes) {
  if (std::optional<std::string_view> wide = wide_encoding(bytes)) {
    return std::unexpected("text encoded as " + std::string(*wide) + " is not read; save it as UTF-8");
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return bytes;
}

}  // namespace tarven_utils::text
