/*
 * Checks line numbers for byte offsets in text with mixed line ends, and the reading of bytes as
 * UTF-8. LF, CR and CR LF each end one line, and numbering starts at 1. Wide encodings are not
 * converted but refused, with an error that names them.
 */
#include "tarven_utils/text_encoding.hpp"
#include "tarven_utils/text_lines.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using namespace std::string_view_literals;

TEST(TextLines, EveryLineEndCountsOnce) {
  struct Case {
    std::string_view text;
    std::size_t offset;
    std::size_t line;
  };
  const Case cases[] = {
      {"a\nb\nc", 4, 3},   {"a\r\nb\r\nc", 6, 3}, {"a\rb\rc", 4, 3},  {"a\r\n\rb\n\nc", 7, 5},
      {"a\r\nb", 2, 1},    {"a\r\nb", 3, 2},      {"abc", 99, 1},     {"\r\r\r", 3, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tarven_utils::text::line_at(c.text, c.offset), c.line) << c.text << " @" << c.offset;
  }
  // Offsets asked again out of order give the same lines.
  tarven_utils::text::LineCounter counter("a\rb\nc\r\nd");
  // One counter is asked for a late offset, then earlier ones, so whatever it remembers from a
  // call must not spoil the next.
  EXPECT_EQ(counter.line_at(7), 4);
  EXPECT_EQ(counter.line_at(2), 2);
  EXPECT_EQ(counter.line_at(4), 3);
  // For a parser that counts LF only, lone CRs become LFs and CR LF stays.
  EXPECT_EQ(tarven_utils::text::lone_cr_as_lf("a\nb\r\nc\rd\r"), "a\nb\r\nc\nd\n");
}

TEST(TextEncoding, Utf8IsReadAndWideEncodingsAreNamed) {
  struct Case {
    std::string_view bytes;
    std::string_view text_or_encoding;
    bool read;
  };
  // The UTF-32 little-endian mark begins with the two bytes of the UTF-16 one, so the longer mark
  // has to win. Without a mark, the place of the zero byte beside "<" tells the byte order. The sv
  // suffix keeps the embedded zeros, at which a plain literal would be cut off.
  const Case cases[] = {
      {"<a/>", "<a/>", true},
      {"\xEF\xBB\xBF<a/>", "<a/>", true},
      {"", "", true},
      {"\xFF\xFE<\0a\0"sv, "UTF-16 (little-endian)", false},
      {"\xFE\xFF\0<\0a"sv, "UTF-16 (big-endian)", false},
      {"<\0a\0"sv, "UTF-16 (little-endian)", false},
      {"\0<\0a"sv, "UTF-16 (big-endian)", false},
      {"\xFF\xFE\0\0<\0\0\0"sv, "UTF-32 (little-endian)", false},
      {"\0\0\xFE\xFF\0\0\0<"sv, "UTF-32 (big-endian)", false},
  };
  for (const Case& c : cases) {
    auto text = tarven_utils::text::utf8_text(c.bytes);
    // Stops the test on a mismatch, so neither the text nor the error is read from a result that
    // lacks it.
    ASSERT_EQ(text.has_value(), c.read) << c.text_or_encoding;
    if (c.read) {
      EXPECT_EQ(*text, c.text_or_encoding);
    } else {
      EXPECT_EQ(text.error(), "text encoded as " + std::string(c.text_or_encoding) + " is not read; save it as UTF-8");
    }
  }
}

}  // namespace
