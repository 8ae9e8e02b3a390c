#include <string>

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
    std::string out = "x";
    append_utf8(out, c.code_point);
    EXPECT_EQ(out, "x" + c.bytes) << static_cast<unsigned>(c.code_point);
    EXPECT_TRUE(tarven_utils::text::is_valid_utf8(out));
  }
}

}  // namespace
