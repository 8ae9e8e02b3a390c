// Records read from JSON: object and array forms, absent, unknown, repeated keys.

#include <gtest/gtest.h>

#include <string>

#include "read_support.hpp"
#include "sample_records.hpp"

namespace {

using namespace sample;
using velkora_scene_descriptor::serde::from_json;

using read_support::error_of;
using read_support::expect_errors;

TEST(JsonRecord, RequiredFieldsInBothForms) {
  // Object keys may come in any order, while array elements follow the field order, lower before
  // upper. Reading does not compare the two values, so a lower bound above the upper one is
  // accepted.
  EXPECT_EQ(from_json<Range>(R"({"upper": 2, "lower": -1})").value(), (Range{-1, 2}));
  EXPECT_EQ(from_json<Range>("[-1, 2.5]").value(), (Range{-1, 2.5}));
  EXPECT_EQ(from_json<Range>(R"({"lower": 1, "upper": -1})").value(), (Range{1, -1}));
  // Keys match after their escapes are resolved.
  EXPECT_EQ(from_json<Range>(R"({"l\u006fwer": 3, "upper": 4})").value(), (Range{3, 4}));
}

TEST(JsonRecord, UnknownKeysAreSkippedWhateverTheyHold) {
  const char* documents[] = {
      R"({"x": {"a": [1, {"b": null}], "a": 2}, "lower": 1, "x": [], "upper": 2, "y": null})",
      R"({"lower": 1, "upper": 2, "skip": 1e400, "deep": "\u00e9\ud800"})",
      R"({"Lower": 5, "lower": 1, "upper": 2})",
  };
  for (const char* document : documents) {
    EXPECT_EQ(from_json<Range>(document).value(), (Range{1, 2})) << document;
  }
  // A skipped value may nest deeply without disturbing the fields that follow it.
  std::string deep = R"({"skipped": )" + std::string(1000, '[') + std::string(1000, ']') + R"(, "lower": 1, "upper": 2})";
  EXPECT_EQ(from_json<Range>(deep).value(), (Range{1, 2}));
}

TEST(JsonRecord, ErrorsCarryTheirPosition) {
  // Positions are part of the contract. Missing fields are reported at the closing brace, the
  // first in field order when several are absent. Duplicates are reported at the colon after the
  // second key, hence column 22 instead of 21 when a space precedes it. Wrong scalars are reported
  // at their last character. End of input gives the last column read, or 0 for an empty document.
  // Skipped values must still be well formed, but word some errors differently: "[1,]" is a
  // trailing comma in a record and "expected value" inside a skipped key.
  expect_errors<Range>({
      {R"({"lower": 1.0})", "missing field `upper` at line 1 column 14"},
      {R"({"upper": 1})", "missing field `lower` at line 1 column 12"},
      {R"({"Lower": 1, "upper": 2})", "missing field `lower` at line 1 column 24"},
      {"{}", "missing field `lower` at line 1 column 2"},
      {"[1]", "invalid length 1, expected struct Range with 2 elements at line 1 column 3"},
      {"[]", "invalid length 0, expected struct Range with 2 elements at line 1 column 2"},
      {"[1, 2, 3]", "trailing characters at line 1 column 8"},
      {"[1, 2,]", "trailing comma at line 1 column 7"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {R"({"lower": 1, "lower": 2})", "duplicate field `lower` at line 1 column 21"},
      {R"({"lower": 1, "lower" : 2})", "duplicate field `lower` at line 1 column 22"},
      {"null", "invalid type: null, expected struct Range at line 1 column 4"},
      {"true", "invalid type: boolean `true`, expected struct Range at line 1 column 4"},
      {"12", "invalid type: integer `12`, expected struct Range at line 1 column 2"},
      {R"("r")", "invalid type: string \"r\", expected struct Range at line 1 column 3"},
      {R"({"lower": "a\nb", "upper": 1})", "invalid type: string \"a\\nb\", expected f32 at line 1 column 16"},
      {"{\n  \"lower\": 1,\n  \"upper\": true\n}", "invalid type: boolean `true`, expected f32 at line 3 column 15"},
      {"{\n\"lower\": 1,\n}", "trailing comma at line 3 column 1"},
      {R"({"lower": 1 "upper": 2})", "expected `,` or `}` at line 1 column 13"},
      {R"({"lower" 1})", "expected `:` at line 1 column 10"},
      {R"({"lower": 1,})", "trailing comma at line 1 column 13"},
      {"{1: 2}", "key must be a string at line 1 column 2"},
      {R"({"lower": 1)", "EOF while parsing an object at line 1 column 11"},
      {R"({"lower": 1,)", "EOF while parsing a value at line 1 column 12"},
      {R"({"lower":)", "EOF while parsing a value at line 1 column 9"},
      {R"({"lower")", "EOF while parsing an object at line 1 column 8"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {" \n ", "EOF while parsing a value at line 2 column 1"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {R"({"lower": 1, "upper": 2} x)", "trailing characters at line 1 column 26"},
      {R"({"lower": 1, "upper": 2}})", "trailing characters at line 1 column 25"},
      {R"({"x": [1,], "lower": 1, "upper": 2})", "expected value at line 1 column 10"},
      {R"({"x": {"a": 1,}})", "key must be a string at line 1 column 15"},
      {R"({"x": [1 2]})", "expected `,` or `]` at line 1 column 10"},
      {R"({"x": {"a" 1}})", "expected `:` at line 1 column 12"},
      {R"({"x": 01})", "invalid number at line 1 column 8"},
      {R"({"x": [)", "EOF while parsing a list at line 1 column 7"},
      {R"({"x": "a\u00zz"})", "invalid escape at line 1 column 13"},
      {R"({"x": "a)", "EOF while parsing a string at line 1 column 8"},
      {R"({"x": nil})", "expected ident at line 1 column 8"},
      {R"({"x": +1})", "expected value at line 1 column 7"},
  });
}

TEST(JsonRecord, OptionalFieldsNeedTheirElementInTheArrayForm) {
  // In the object form, absent optionals and lists simply stay empty. In the array form the two
  // leading optionals need an element, null if nothing else, while the three lists after them may
  // be left off.
  EXPECT_EQ(from_json<Keyframe>("{}").value(), Keyframe{});
  EXPECT_EQ(from_json<Keyframe>(R"({"time": 1})").value(), (Keyframe{std::nullopt, 1.0f, {}, {}, {}}));
  EXPECT_EQ(from_json<Keyframe>(R"(["k", 1.5])").value(), (Keyframe{"k", 1.5f, {}, {}, {}}));
  EXPECT_EQ(from_json<Keyframe>("[null, null, [1], [], [2, 3]]").value(), (Keyframe{{}, {}, {1}, {}, {2, 3}}));
  EXPECT_EQ(from_json<Keyframe>(R"({"name": null, "ctrl": [0.5]})").value(), (Keyframe{{}, {}, {}, {}, {0.5f}}));

  // A list is not an optional, so null is refused for it. A null still counts as an occurrence of
  // its key, which makes a later "name" a duplicate. With one element the array stops before the
  // second optional and fails with length 1.
  expect_errors<Keyframe>({
      {R"(["k"])", "invalid length 1, expected struct Keyframe with 5 elements at line 1 column 5"},
      {R"(["k", 1.5, [], [], [], 6])", "trailing characters at line 1 column 24"},
      {R"({"name": null, "name": "a"})", "duplicate field `name` at line 1 column 22"},
      {R"({"dof_pos": null})", "invalid type: null, expected a sequence at line 1 column 16"},
      {R"({"dof_pos": {}})", "invalid type: map, expected a sequence at line 1 column 13"},
  });
}

TEST(JsonRecord, DefaultedFieldsMayBeLeftOffTheEnd) {
  // The first two fields are required, the third is optional, and the last three carry the
  // defaults 10, "auto" and the range from -1 to 1.
  const Options defaults_filled{0.5, 3, std::nullopt, 10, "auto", Range{-1, 1}};
  EXPECT_EQ(from_json<Options>(R"({"timestep": 0.5, "iterations": 3})").value(), defaults_filled);
  // The third field needs its explicit null here, though the object form above may omit it. Only
  // the defaulted fields after it can be dropped, which is why two elements fail below with length
  // 2.
  EXPECT_EQ(from_json<Options>("[0.5, 3, null]").value(), defaults_filled);
  EXPECT_EQ(from_json<Options>(R"([0.5, 3, [0, 0, -9.81], 7, "x", [2, 3]])").value(),
            (Options{0.5, 3, std::array<float, 3>{0, 0, -9.81f}, 7, "x", Range{2, 3}}));

  // Lengths in the messages count the elements found, while the expected number is that of all
  // fields, defaulted ones included. A default stands in for an absent key only: an explicit null
  // for "range" is still a type error.
  expect_errors<Options>({
      {"{}", "missing field `timestep` at line 1 column 2"},
      {R"({"iterations": 3})", "missing field `timestep` at line 1 column 17"},
      {"[]", "invalid length 0, expected struct Options with 6 elements at line 1 column 2"},
      {"[0.5, 3]", "invalid length 2, expected struct Options with 6 elements at line 1 column 8"},
      {"[0.5, 3, null, 1, \"a\", [0, 1], 7]", "trailing characters at line 1 column 32"},
      {R"({"timestep": 0.5, "iterations": 3, "range": null})",
       "invalid type: null, expected struct Range at line 1 column 48"},
  });
}

TEST(JsonRecord, OneFieldRecordSaysElement) {
  // The message uses the singular for a count of one, where larger records say "elements".
  EXPECT_EQ(error_of<Single>("[]"), "invalid length 0, expected struct Single with 1 element at line 1 column 2");
  EXPECT_EQ(from_json<Single>("[7]").value(), Single{7});
}

TEST(JsonRecord, RecordDefaultFillsEveryAbsentField) {
  // Unlike the records above, this one has no required field, so an empty array is as good as an
  // empty object.
  for (const char* document : {"{}", "[]", " [ ] ", R"({"source_path": "elsewhere", "?": [[{}]]})"}) {
    auto node = from_json<Node>(document);
    ASSERT_TRUE(node) << document << ": " << node.error().message();
    EXPECT_EQ(node->name, "");
    EXPECT_EQ(node->rotation.coeffs(), Eigen::Quaternionf::Identity().coeffs());
    EXPECT_EQ(node->scale, 1.0f);
    EXPECT_EQ(node->fit, ShapeFit::InertiaBox);
    // The last document does give "source_path", yet the value stays at its default: the key is
    // treated as unknown and its content is skipped.
    EXPECT_EQ(node->source_path, "unread");
    EXPECT_TRUE(node->children.empty());
  }
  // A short array fills the leading fields in order and leaves the remaining ones at the record's
  // defaults.
  auto named = from_json<Node>(R"(["n", "t"])");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->name, "n");
  EXPECT_EQ(named->tag, "t");
  EXPECT_EQ(named->scale, 1.0f);

  // One element for each of the sixteen fields that can be read. source_path is not among them, so
  // a seventeenth element is surplus.
  std::string sixteen = R"(["n", null, [0, 0, 0, 1], [0, 0, 0], 0, 0, 1, false, "f", [], {}, [], null, "Aabb", null, []])";
  EXPECT_TRUE(from_json<Node>(sixteen));
  // Cuts off the closing bracket and adds one more element, which is refused at its first
  // character.
  EXPECT_EQ(error_of<Node>(sixteen.substr(0, sixteen.size() - 1) + ", 1]"), "trailing characters at line 1 column 95");

  // Being defaulted does not make a field nullable: "name" may be absent but not null. Two nulls
  // for "color" still count as a duplicate, so the check looks at keys seen and not at values
  // stored.
  expect_errors<Node>({
      {R"({"name": null})", "invalid type: null, expected a string at line 1 column 13"},
      {R"({"name": "a", "name": "a"})", "duplicate field `name` at line 1 column 21"},
      {R"({"children": [{"name": 1}]})", "invalid type: integer `1`, expected a string at line 1 column 25"},
      {R"({"color": null, "color": null})", "duplicate field `color` at line 1 column 24"},
  });
}

TEST(JsonRecord, NestingLimitCountsEveryOpenBracketOfReadValues) {
  // m generations of children: 2m + 1 open brackets at the innermost node.
  auto nested = [](int m, const std::string& innermost) {
    // Each generation opens a brace and a bracket, and the innermost node adds its own brace.
    std::string document;
    for (int i = 0; i < m; ++i) document += R"({"children":[)";
    document += innermost;
    for (int i = 0; i < m; ++i) document += "]}";
    return document;
  };
  // The deep trees are both built and destroyed inside this callback, since the temporaries end
  // with each statement.
  read_support::with_stack_for_the_nesting_limit([&] {
    // 49,999 generations open 99,998 brackets. The innermost brace is number 99,999 and its
    // "children" list number 100,000, which is still allowed. The extra brace in the next document
    // is number 100,001.
    EXPECT_TRUE(from_json<Node>(nested(49'999, R"({"children":[]})")));
    const std::string too_deep = nested(49'999, R"({"children":[{}]})");
    // The document is a single line, so the zero-based offset plus one is the column.
    const std::size_t bracket = too_deep.rfind('{') + 1;
    EXPECT_EQ(error_of<Node>(too_deep), "nesting deeper than 100000 levels at line 1 column " + std::to_string(bracket));
    // A skipped value does not count.
    EXPECT_TRUE(from_json<Node>(nested(49'999, R"({"x": [[[[[[]]]]]]})")));
  });
}

}  // namespace
