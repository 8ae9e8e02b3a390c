/*
 * Checks, repairs and writes UTF-8. One decoder step, `sequence_at`, judges the bytes at a
 * position and tells how far to move on; the validity check, the escaping and the lossy conversion
 * all walk the text with it. The two repairs differ in grain: escaping shows each bad byte, while
 * the lossy form puts one U+FFFD for each maximal invalid run.
 */
#include "tarven_utils/utf8.hpp"

#include <algorithm>
#include <cstddef>

#include <fmt/format.h>

namespace tarven_utils::text {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_continuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

/// Length of the sequence a lead byte starts and the allowed range of its second
/// byte (which excludes overlong forms, surrogates and code points past U+10FFFF);
/// length 0 for a byte that cannot start a sequence.
struct Lead {
  std::size_t length;
  unsigned char second_lo, second_hi;
};

Lead lead_of(unsigned char b) {
  // C0 and C1 are left out because they could only start overlong forms of code points below
  // U+0080.
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  // Must come before the E1 to EF range, which contains ED: a second byte from A0 up would encode
  // a surrogate.
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

/// Length of the valid sequence starting at `i` (> 0), or 0 when the bytes there
/// are not one; `*consumed` is the length of the maximal invalid subsequence then.
std::size_t sequence_at(std::string_view bytes, std::size_t i, std::size_t* consumed) {
  const auto b = static_cast<unsigned char>(bytes[i]);
  if (b < 0x80) {
    *consumed = 1;
    return 1;
  }
  const Lead lead = lead_of(b);
  std::size_t valid = 1;
  if (lead.length > 0 && i + 1 < bytes.size()) {
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    // A second byte out of range is not consumed, so the next step judges it as a possible start
    // of its own.
    if (second >= lead.second_lo && second <= lead.second_hi) {
      valid = 2;
      while (valid < lead.length && i + valid < bytes.size() &&
             is_continuation(static_cast<unsigned char>(bytes[i + valid]))) {
        ++valid;
      }
    }
  }
  *consumed = valid;
  // E2 82 41 gives 0 with `*consumed` 2, as 41 does not continue the sequence. For a valid
  // sequence `*consumed` equals the returned length, which lets callers advance by it either way.
  return lead.length > 0 && valid == lead.length ? valid : 0;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) { return !first_invalid_utf8(bytes); }

std::optional<std::size_t> first_invalid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t consumed = 0;
    if (sequence_at(bytes, i, &consumed) == 0) return i;
    i += consumed;
  }
  return std::nullopt;
}

std::size_t utf8_sequence_length(std::string_view bytes) {
  if (bytes.empty()) return 0;
  std::size_t consumed = 0;
  return sequence_at(bytes, 0, &consumed);
}

std::string_view first_character(std::string_view text) {
  // The minimum of 1 keeps loops moving past a bad byte; empty text still gives an empty view, as
  // `substr` stops at the end.
  return text.substr(0, std::max<std::size_t>(1, utf8_sequence_length(text)));
}

std::string escape_invalid_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t length = utf8_sequence_length(text.substr(i))) {
      out += text.substr(i, length);
      i += length;
    } else {
      // Moves on by one byte only, so E2 82 41 becomes `\xe2\x82A`.
      out += fmt::format("\\x{:02x}", static_cast<unsigned>(static_cast<unsigned char>(text[i++])));
    }
  }
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t consumed = 0;
    if (sequence_at(bytes, i, &consumed) > 0) {
      out += bytes.substr(i, consumed);
    } else {
      // E2 82 41 becomes one U+FFFD and "A", but ED A0 80 becomes three, since none of its bytes
      // can join the one before.
      out += kReplacement;
    }
    i += consumed;
  }
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  // Size alone picks the length, so `c` must be a Unicode scalar value: U+20AC gives E2 82 AC,
  // while U+D800 would give ED A0 80, which `is_valid_utf8` rejects.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace tarven_utils::text
