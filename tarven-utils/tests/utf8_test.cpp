/*
 * Checks UTF-8 encoding, measuring and escaping against literal byte strings. The first test
 * encodes code points of one to four bytes and validates the result; the second runs the same
 * inputs, valid and malformed, through three functions that must agree on where a character ends.
 */
#include <algorithm>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tarven_utils/utf8.hpp"

namespace {

using tarven_utils::text::append_utf8;

TEST(Utf8, AppendsOneToFourBytesAndTheResultIsWellFormed) {
  struct Case {
    char32_t code_point;
    std::string bytes;
  };
  const Case cases[] = {
      {U'A', "A"}, {U'é', "\xC3\xA9"}, {U'中', "\xE4\xB8\xAD"}, {0xE00D, "\xEE\x80\x8D"}, {U'📂', "\xF0\x9F\x93\x82"},
  };
  for (const Case& c : cases) {
    // Starting with text already in place shows that the bytes are appended and do not replace it.
    std::string out = "x";
    append_utf8(out, c.code_point);
    EXPECT_EQ(out, "x" + c.bytes) << static_cast<unsigned>(c.code_point);
    EXPECT_TRUE(tarven_utils::text::is_valid_utf8(out));
  }
}

TEST(Utf8, CharactersAndEscapedBytes) {
  struct Case {
    std::string_view text;
    // Zero means no valid sequence starts the text, which includes empty text.
    std::size_t sequence;        // utf8_sequence_length
    std::string_view escaped;    // escape_invalid_utf8
  };
  const Case cases[] = {
      {"", 0, ""},
      {"ab", 1, "ab"},
      {"\xc3\xa9x", 2, "\xc3\xa9x"},
      {"\xf0\x9f\x93\x82", 4, "\xf0\x9f\x93\x82"},
      {"\xff\xc3\xa9", 0, "\\xff\xc3\xa9"},
      {"\xe4\xb8", 0, "\\xe4\\xb8"},        // cut short
      {"\xed\xa0\x80", 0, "\\xed\\xa0\\x80"},  // a surrogate
      {"\xc0\xaf", 0, "\\xc0\\xaf"},        // overlong
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tarven_utils::text::utf8_sequence_length(c.text), c.sequence) << c.escaped;
    EXPECT_EQ(tarven_utils::text::escape_invalid_utf8(c.text), c.escaped);
    if (!c.text.empty()) {
      // A malformed start still yields one byte, so a caller stepping through text always moves
      // on.
      EXPECT_EQ(tarven_utils::text::first_character(c.text).size(), std::max<std::size_t>(1, c.sequence)) << c.escaped;
    }
  }
}

}  // namespace
