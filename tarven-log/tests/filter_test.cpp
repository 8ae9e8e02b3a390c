/*
 * Checks which directive decides for an event, how a later directive replaces an earlier one, and
 * how build_filter combines the base level with the config. Filters come from directive text,
 * through filter_of or build_filter, and are then asked about a level and a target.
 */
#include "tarven_log/filter/build_filter.hpp"
#include "tarven_log/filter/filter.hpp"

#include <gtest/gtest.h>

namespace tarven_log::filter {
namespace {

// Adds the directives in written order, which matters for replacement. Text that does not parse
// makes value() throw and so fails the test.
Filter filter_of(std::string_view directives) {
  Filter filter;
  std::vector<Directive> parsed = parse_directive_list(directives).value();
  for (Directive& directive : parsed) filter.add(std::move(directive));
  return filter;
}

struct MatchCase {
  std::string_view directives;
  Level level;
  std::string_view target;
  bool enabled;
};

TEST(Filter, MostSpecificMatchingDirectiveDecides) {
  // The longest matching target wins: under "info,a=debug", a::b at Debug matches both and a=debug
  // lets it through, while b matches only info and is refused. Targets match as plain text
  // prefixes, not by "::" parts, so "tar" covers tarvensim. A directive with a span part neither
  // enables nor disables an event.
  const MatchCase cases[] = {
      {"", Level::Error, "a", false},  // nothing matches: disabled
      {"info", Level::Info, "a", true},
      {"info", Level::Debug, "a", false},
      {"off", Level::Error, "a", false},
      {"info,a=debug", Level::Debug, "a::b", true},
      {"info,a=debug", Level::Debug, "b", false},
      {"a=warn,a::b=trace", Level::Trace, "a::b::c", true},
      {"a=warn,a::b=trace", Level::Info, "a::c", false},
      {"a::b=trace,a=warn", Level::Info, "a::c", false},  // order of adding does not matter
      {"info,a=off", Level::Error, "a", false},
      {"tar=trace", Level::Trace, "tarvensim", true},  // a plain prefix of the target
      {"x=trace", Level::Error, "a", false},
      {"a[s]=trace", Level::Error, "a", false},  // span parts match no event
      {"info,a[s]=trace", Level::Info, "a", true},
      {"info,a[{f=1}]=off", Level::Info, "a", true},
      {"a=trace,a=error", Level::Info, "a", false},  // the later directive replaces
      {"a=error,a=trace", Level::Info, "a", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(filter_of(c.directives).enabled(c.level, c.target), c.enabled)
        << '"' << c.directives << "\" " << level_text(c.level) << ' ' << c.target;
  }
}

// Of five directives, a[s]=error replaces a[s]=warn and a=debug replaces a=info, which leaves
// three. a[s{f}] differs in its fields and stays.
TEST(Filter, ReplacesOnlyADirectiveWithTheSameTargetAndSpanPart) {
  const Filter filter = filter_of("a=info,a[s]=warn,a[s{f}]=warn,a[s]=error,a=debug");
  // The comparison covers order too: a=debug was added last but stands first.
  const auto parsed = parse_directive_list("a=debug,a[s]=error,a[s{f}]=warn").value();
  EXPECT_EQ(filter.directives(), parsed);
}

TEST(BuildFilter, BaseLevelComesFirstAndTheConfigLast) {
  const config::FilterConfig config{parse_directive_list("a=debug").value()};
  const Filter filter = build_filter(config, Level::Info).value();
  // Nothing in the config covers b, so the base level decides for it.
  EXPECT_TRUE(filter.enabled(Level::Info, "b"));
  EXPECT_FALSE(filter.enabled(Level::Debug, "b"));
  EXPECT_TRUE(filter.enabled(Level::Debug, "a"));
}

TEST(BuildFilter, BareLevelOfTheConfigReplacesTheBaseLevel) {
  const config::FilterConfig config{parse_directive_list("warn").value()};
  // One base is looser than warn and one stricter, so the result can come only from the config.
  for (const Level base : {Level::Trace, Level::Error}) {
    const Filter filter = build_filter(config, base).value();
    EXPECT_FALSE(filter.enabled(Level::Info, "a"));
    EXPECT_TRUE(filter.enabled(Level::Warn, "a"));
  }
}

TEST(BuildFilter, RefusesABaseLevelOutsideTheFiveLevels) {
  // The cast makes a level that no enumerator has; the refusal comes back as an error text, not as
  // a filter with some default level.
  const auto filter = build_filter({}, static_cast<Level>(9));
  ASSERT_FALSE(filter.has_value());
  EXPECT_EQ(filter.error(), "invalid base log level: invalid filter directive");
}

TEST(BuiltinDirectives, ParseWithTheirOwnMessage) {
  // Parses the real built-in text, whose mistakes the compiler cannot see.
  EXPECT_TRUE(parse_builtin_directives(BUILTIN_DIRECTIVES).has_value());
  EXPECT_EQ(parse_builtin_directives("a=warn,,b=error").value().size(), 2u);
  // Only the failing piece is quoted, not the whole list.
  const auto failed = parse_builtin_directives("a=warn,b[");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "invalid built-in logging directive \"b[\": invalid filter directive");
}

}  // namespace
}  // namespace tarven_log::filter
