#include "tarven_log/platform/native/with_output.hpp"

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace tarven_log::platform::native {
namespace {

/// What the console writes for one WARN event when made under the given NO_COLOR.
std::string console_output(const char* no_color) {
  if (no_color == nullptr) {
    unsetenv("NO_COLOR");
  } else {
    setenv("NO_COLOR", no_color, 1);
  }
  std::FILE* out = std::tmpfile();
  LayeredSubscriber console = with_output(LayeredSubscriber(), out);
  const Metadata metadata{.name = "event", .target = "tarvensim::loader", .level = Level::Warn};
  console.event(Event(metadata, fields("skipped 2 meshes", "path", "a.xml", "n", 2)));
  std::rewind(out);
  std::string text;
  for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) text.push_back(static_cast<char>(c));
  std::fclose(out);
  return text;
}

/// Whether `text` has the shape of `pattern`, where '9' stands for any digit.
bool has_shape(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool ok = pattern[i] == '9' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0 : text[i] == pattern[i];
    if (!ok) return false;
  }
  return true;
}

TEST(Console, WritesTimeLevelTargetMessageAndFields) {
  const std::string line = console_output("1");
  EXPECT_TRUE(has_shape(line,
                        "9999-99-99T99:99:99.999999Z  WARN tarvensim::loader: skipped 2 meshes path=\"a.xml\" n=2\n"))
      << line;
}

struct ColourCase {
  const char* no_color;  // null: unset
  bool colour;
};

TEST(Console, ColoursTheLevelUnlessNoColorIsSetToAValue) {
  const ColourCase cases[] = {
      {nullptr, true},
      {"", true},
      {"\xff", true},  // not UTF-8
      {"1", false},
      {"false", false},
  };
  for (const auto& c : cases) {
    const std::string line = console_output(c.no_color);
    const bool coloured = line.find("\x1b[33m WARN\x1b[m tarvensim::loader") != std::string::npos;
    EXPECT_EQ(coloured, c.colour) << (c.no_color ? c.no_color : "(unset)") << ": " << line;
    EXPECT_EQ(line.find('\x1b') != std::string::npos, c.colour);
  }
}

}  // namespace
}  // namespace tarven_log::platform::native
