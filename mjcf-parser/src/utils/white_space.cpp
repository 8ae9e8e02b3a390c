/*
 * Trims and splits UTF-8 text at Unicode white space as well as ASCII. Both functions probe each
 * position with white_space_at and return views into the caller's text, which must outlive them.
 */
#include "mjcf_parser/utils/white_space.hpp"

#include <cstdint>

namespace mjcf_parser::utils {
namespace {

// Length of the white-space character at the start of `text`, 0 when there is none.
std::size_t white_space_at(std::string_view text) {
  if (text.empty()) return 0;
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t b0 = byte(0);
  if ((b0 >= 0x09 && b0 <= 0x0D) || b0 == 0x20) return 1;
  if (b0 == 0xC2 && text.size() >= 2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;
  if (text.size() < 3) return 0;
  // Decodes a three-byte sequence: E3 80 80 gives 0x3000. The mask drops the high bits of the lead
  // byte, so the next check must still reject other leads.
  std::uint32_t code = (static_cast<std::uint32_t>(b0 & 0x0F) << 12) |
                       (static_cast<std::uint32_t>(byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
  if ((b0 & 0xF0) != 0xE0) return 0;
  bool space = code == 0x1680 || (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x2029 ||
               code == 0x202F || code == 0x205F || code == 0x3000;
  return space ? 3 : 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  while (std::size_t n = white_space_at(text)) text.remove_prefix(n);
  // Trailing: find the end of the last non-space character by scanning forward.
  std::size_t end = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (std::size_t n = white_space_at(text.substr(i))) {
      i += n;
    } else {
      // Stepping one byte into a longer character is harmless, because a continuation byte (0x80
      // to 0xBF) never matches as the start of a white-space character.
      ++i;
      end = i;
    }
  }
  return text.substr(0, end);
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  std::size_t start = std::string_view::npos;
  while (i < text.size()) {
    if (std::size_t n = white_space_at(text.substr(i))) {
      // In a run of spaces only the first one closes a word, so no empty words appear.
      if (start != std::string_view::npos) words.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
      i += n;
    } else {
      if (start == std::string_view::npos) start = i;
      ++i;
    }
  }
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

}  // namespace mjcf_parser::utils
