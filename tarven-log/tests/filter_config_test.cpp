/*
 * Checks how TARVEN_LOG becomes a list of directives and what is printed on standard error when it
 * is invalid. Each case sets or unsets the variable itself, as the value stays in the process
 * between cases.
 */
#include "tarven_log/config/filter_config.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

namespace tarven_log::config {
namespace {

struct EnvCase {
  const char* value;  // null: unset
  std::size_t directives;
  std::string_view warning;
};

// A comma inside braces does not end a directive, so "x=warn,t[s{a=1,b=2}]=info,y" gives three.
// One bad directive discards the whole value, including good ones before it:
// "a=info,b=loud,c=warn" gives none, and the message quotes "loud,c=warn" because the rest is
// joined to the failing piece.
TEST(FilterConfigFromEnvironment, WalksTheValueCommaByComma) {
  const EnvCase cases[] = {
      {nullptr, 0, ""},
      {"", 0, ""},
      {"\xff" "info", 0, ""},  // not UTF-8: ignored silently
      {",", 0, ""},
      {",,", 0, ""},
      {"a=info,,b=debug", 2, ""},
      {"a=info,b=debug,", 2, ""},
      {"t[s{a=1,b=2}]=info", 1, ""},
      {"x=warn,t[s{a=1,b=2}]=info,y", 3, ""},
      {"a=info,b=loud,c=warn", 0,
       "tarven-log ignored invalid TARVEN_LOG directives: invalid level filter: \"loud,c=warn\"\n"},
      {"a=info,b=debug,[", 0, "tarven-log ignored invalid TARVEN_LOG directives: invalid filter directive\n"},
  };
  for (const auto& c : cases) {
    if (c.value == nullptr) {
      unsetenv("TARVEN_LOG");
    } else {
      setenv("TARVEN_LOG", c.value, 1);
    }
    ::testing::internal::CaptureStderr();
    const FilterConfig config = FilterConfig::from_environment();
    // An empty expected warning also checks that nothing at all was printed.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.warning) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(config.directives.size(), c.directives) << (c.value ? c.value : "(unset)");
  }
}

TEST(FilterConfigFromEnvironment, KeepsAFieldListWithItsCommasInOneDirective) {
  setenv("TARVEN_LOG", "info,t[s{a=1,b=2}]=warn", 1);
  const FilterConfig config = FilterConfig::from_environment();
  // Three pieces lie between the commas but only two directives; the check also guards the index
  // below.
  ASSERT_EQ(config.directives.size(), 2u);
  const filter::Directive& directive = config.directives[1];
  EXPECT_EQ(directive.target, "t");
  ASSERT_TRUE(directive.span.has_value());
  EXPECT_EQ(directive.span->fields, (std::vector<filter::FieldMatch>{{"a", "1"}, {"b", "2"}}));
  EXPECT_EQ(directive.level, LevelFilter::Warn);
}

}  // namespace
}  // namespace tarven_log::config
