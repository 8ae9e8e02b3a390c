#include "tarven_utils/text_encoding.hpp"

#include <optional>

namespace tarven_utils::text {
namespace {

/// The name of a wide encoding `bytes` starts in, or none.
std::optional<std::string_view> wide_encoding(std::string_view bytes) {
  auto starts = [&](std::string_view prefix) { return bytes.starts_with(prefix); };
  using namespace std::string_view_literals;
  if (starts("\x00\x00\xFE\xFF"sv)) return "UTF-32 (big-endian)";
  if (starts("\xFF\xFE\x00\x00"sv)) return "UTF-32 (little-endian)";
  if (starts("\xFE\xFF"sv)) return "UTF-16 (big-endian)";
  if (starts("\xFF\xFE"sv)) return "UTF-16 (little-endian)";
  if (bytes.size() < 2) return std::nullopt;
  // No mark: a first character below U+0100 leaves a zero byte beside it.
  if (bytes[0] == '\0' && bytes[1] != '\0') return "UTF-16 (big-endian)";
  if (bytes[0] != '\0' && bytes[1] == '\0') return bytes.size() >= 4 && bytes[2] == '\0' && bytes[3] == '\0'
                                                        ? "UTF-32 (little-endian)"
                                                        : "UTF-16 (little-endian)";
  if (starts("\x00\x00\x00"sv)) return "UTF-32 (big-endian)";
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
