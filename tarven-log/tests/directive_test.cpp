/*
 * Pins down the directive grammar through tables of text with either the expected parse or the
 * exact error message. Single directives go through parse_directive, comma-separated ones through
 * parse_directive_list.
 */
#include "tarven_log/filter/directive.hpp"

#include <gtest/gtest.h>

namespace tarven_log::filter {
namespace {

struct ParseCase {
  std::string_view text;
  Directive expected;
};

// A lone level name, in any letter case, is a level for all targets, while any other lone word is
// a target at Trace. Brackets add a span part whose name may be empty, and a field without "=" has
// no value. A quoted value keeps its quotes.
TEST(ParseDirective, AcceptsEveryShapeOfTheGrammar) {
  const ParseCase cases[] = {
      {"info", {std::nullopt, std::nullopt, LevelFilter::Info}},
      {"WARN", {std::nullopt, std::nullopt, LevelFilter::Warn}},
      {"Off", {std::nullopt, std::nullopt, LevelFilter::Off}},
      {"tarvensim::loader", {"tarvensim::loader", std::nullopt, LevelFilter::Trace}},
      {"my-crate.sub=ErRoR", {"my-crate.sub", std::nullopt, LevelFilter::Error}},
      {"a_b=debug", {"a_b", std::nullopt, LevelFilter::Debug}},
      {"[step]=info", {std::nullopt, SpanFilter{"step", {}}, LevelFilter::Info}},
      {"t[]", {"t", SpanFilter{"", {}}, LevelFilter::Trace}},
      {"t[s{a=1,b}]=warn",
       {"t", SpanFilter{"s", {{"a", "1"}, {"b", std::nullopt}}}, LevelFilter::Warn}},
      {"t[{x.y=\"q r\"}]=trace", {"t", SpanFilter{"", {{"x.y", "\"q r\""}}}, LevelFilter::Trace}},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_directive(c.text);
    // The error text is evaluated only when the check fails, so error() is not called on a good
    // result.
    ASSERT_TRUE(parsed.has_value()) << c.text << ": " << parsed.error().message();
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
}

struct ErrorCase {
  std::string_view text;
  std::string_view message;
};

// A broken overall shape gives the general message; a sound shape with a bad part quotes that
// part. In "t[s]=info," the comma counts as part of the level, because a single directive is not
// split at commas. In "t[s{a,}]" the empty piece after the comma is the bad field.
TEST(ParseDirective, NamesWhatIsWrong) {
  const ErrorCase cases[] = {
      {"", "invalid filter directive"},
      {"=info", "invalid filter directive"},
      {"a b", "invalid filter directive"},
      {"t[s", "invalid filter directive"},
      {"t[s{a=1]", "invalid filter directive"},
      {"t[s]x", "invalid filter directive"},
      {"t=verbose", "invalid level filter: \"verbose\""},
      {"t=", "invalid level filter: \"\""},
      {"t[s]=info,", "invalid level filter: \"info,\""},
      {"t[s{=1}]", "invalid field filter: \"=1\""},
      {"t[s{a=}]", "invalid field filter: \"a=\""},
      {"t[s{a,}]", "invalid field filter: \"\""},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_directive(c.text);
    ASSERT_FALSE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed.error().message(), c.message) << c.text;
  }
}

TEST(ParseDirectiveList, SkipsEmptyPiecesAndStopsAtTheFirstFailure) {
  // Five pieces, three of them empty, leave info and a=debug in their written order.
  const auto parsed = parse_directive_list(",info,,a=debug,");
  ASSERT_TRUE(parsed.has_value());
  ASSERT_EQ(parsed->size(), 2u);
  EXPECT_EQ((*parsed)[1].target, "a");

  // Both a=loud and b=[ are bad, but only the first is reported.
  const auto failed = parse_directive_list("info,a=loud,b=[");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "invalid level filter: \"loud\"");
}

}  // namespace
}  // namespace tarven_log::filter
