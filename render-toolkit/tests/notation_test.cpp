/*
 * Pins the text notation from both ends: parse turns text into a tree of Values that carry line
 * and column, write prints such a tree, and the readers turn single Values into typed data.
 * Failures come back as std::expected errors that begin with line:column, and most are compared in
 * full, so rewording a message breaks a test. A RecordReader is opened on a parsed record first,
 * then its fields are fetched by name.
 */
#include <gtest/gtest.h>

#include "render_toolkit/io/notation.hpp"
#include "render_toolkit/io/notation_reader.hpp"

namespace {

using namespace render_toolkit::io::notation;

TEST(Notation, ReadsRecordsVariantsListsAndScalarsAndWritesThemBack) {
  const char* text = R"(// a comment
Grid(
    name: "a \"b\"\n\u{e9}", /* a block */ count: 12,
    scale: -1.5e3,
    flag: true,
    option: Some((rows: 1)),
    empty: None,
    format: Format(Png),
    items: [Right, Left,],
))";
  std::expected<Value, std::string> value = parse(text);
  ASSERT_TRUE(value) << value.error();
  const auto& record = std::get<Record>(value->kind);
  EXPECT_EQ(record.name, "Grid");
  ASSERT_EQ(record.fields.size(), 8u);
  EXPECT_EQ(std::get<String>(record.fields[0].second.kind).value, "a \"b\"\n\xc3\xa9");
  EXPECT_EQ(record.fields[1].second.at.line, 3u);
  // Positions count from 1 and belong to the value, not the field name: `count` starts at column
  // 44 and its 12 at column 51.
  EXPECT_EQ(record.fields[1].second.at.column, 51u);

  const std::string written = write(*value);
  std::expected<Value, std::string> again = parse(written);
  ASSERT_TRUE(again) << again.error() << "\n" << written;
  EXPECT_EQ(write(*again), written);
  EXPECT_NE(written.find("    scale: -1.5e3,\n"), std::string::npos) << written;
  EXPECT_NE(written.find("    items: [\n        Right,\n        Left,\n    ],\n"), std::string::npos) << written;
  EXPECT_NE(written.find("format: Format(Png),"), std::string::npos) << written;
}

TEST(Notation, BrokenTextIsRefusedWithWhereItStopped) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Text that ends early is reported one column past its end, as 1:6 for five characters, while an
  // unterminated string or comment points at its opening. A bad escape is reported just after it;
  // d800 is a surrogate and so no character.
  const Case cases[] = {
      {"(a: 1", "1:6: expected ',' or ')'"},
      {"(a 1)", "1:1: expected a record of named fields"},
      {"(a: \"open)", "1:5: unterminated string"},
      {"(a: 1) x", "1:8: trailing characters after the value"},
      {"[1, 2", "1:6: expected ',' or ']'"},
      {"/* never closed", "1:1: unterminated block comment"},
      {"", "1:1: unexpected end of text, expected a value"},
      {"(a: \"\\q\")", "1:8: unknown escape \\q"},
      {"(a: \"\\u{d800}\")", "1:14: the escape \\u{...} names no character"},
  };
  for (const Case& c : cases) {
    std::expected<Value, std::string> value = parse(c.text);
    ASSERT_FALSE(value) << c.text;
    EXPECT_EQ(value.error(), c.error) << c.text;
  }
  // Unclosed brackets would fail in any case, so the message is searched to show that the depth
  // limit stopped the parser.
  std::string deep(200, '[');
  EXPECT_NE(parse(deep).error().find("nested too deeply"), std::string::npos);
}

TEST(Notation, RecordReaderChecksNameFieldsAndScalars) {
  // 4000000000 lies above the signed 32-bit range but below 2^32, so cols exercises both the u32
  // and the u16 limit. The record has no name and is still accepted as a Grid.
  const Value value = *parse("(rows: 3, cols: 4000000000, scale: 0.5)");
  auto reader = RecordReader::open(value, "Grid", {"rows", "cols", "scale", "layout"});
  ASSERT_TRUE(reader);
  EXPECT_EQ(*read_u32(**reader->required("rows")), 3u);
  EXPECT_EQ(*read_u32(**reader->required("cols")), 4000000000u);
  EXPECT_EQ(read_u16(**reader->required("cols")).error(), "1:17: invalid value: number `4000000000`, expected u16");
  EXPECT_EQ(*read_f32(**reader->required("scale")), 0.5f);
  // An absent field from the list is null through optional() but an error, placed at the record's
  // start, through required().
  EXPECT_EQ(reader->optional("layout"), nullptr);
  EXPECT_EQ(reader->required("layout").error(), "1:1: missing field `layout`");
  EXPECT_EQ(read_bool(**reader->required("rows")).error(), "1:8: expected a boolean, found a number");

  struct Case {
    const char* text;
    const char* error;
  };
  // Duplicate and unknown fields are placed at the value: the repeated `rows` starts at column 11
  // and its 2 at column 17.
  const Case cases[] = {
      {"Other(rows: 1)", "1:1: expected the record Grid, found the record Other"},
      {"(rows: 1, rows: 2)", "1:17: duplicate field `rows`"},
      {"(size: 1)", "1:8: unknown field `size`, expected one of `rows`, `cols`, `scale`, `layout`"},
      {"[1]", "1:1: expected the record Grid, found a list"},
  };
  for (const Case& c : cases) {
    const Value v = *parse(c.text);
    auto opened = RecordReader::open(v, "Grid", {"rows", "cols", "scale", "layout"});
    ASSERT_FALSE(opened) << c.text;
    EXPECT_EQ(opened.error(), c.error);
  }
  EXPECT_TRUE(RecordReader::open(*parse("Grid(rows: 1)"), "Grid", {"rows"}));
}

TEST(Notation, VariantsAndOptionsReadByName) {
  // The result is an index into this list, so the order of the names matters.
  static constexpr std::string_view names[] = {"Guess", "Format"};
  EXPECT_EQ(*read_unit_variant(*parse("Guess"), names), 0u);
  EXPECT_EQ(read_unit_variant(*parse("Tga"), names).error(),
            "1:1: unknown variant `Tga`, expected one of `Guess`, `Format`");
  EXPECT_EQ(read_unit_variant(*parse("Guess(1)"), names).error(), "1:1: the variant `Guess` takes no data");
  EXPECT_EQ(read_option(*parse("None")).value(), nullptr);
  const Value some = *parse("Some(true)");
  EXPECT_TRUE(*read_bool(**read_option(some)));
  EXPECT_EQ(read_option(*parse("Some(1, 2)")).error(), "1:1: the variant `Some` takes one value, found 2");
}

}  // namespace
