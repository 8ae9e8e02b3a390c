/*
 * Compares the display text of a table of ParseError values with the exact wording expected. Other
 * tests in this folder match the same phrases inside longer messages, so a changed wording breaks
 * those too.
 */
#include "mjcf_parser/utils/parse_error.hpp"

#include <gtest/gtest.h>

namespace {

using mjcf_parser::ParseError;

TEST(ParseError, DisplayTexts) {
  std::error_code ec(ENOENT, std::generic_category());
  struct Case {
    ParseError error;
    const char* text;
  };
  // The parts need not be printed in the order they are passed: io takes the path first, but the
  // text puts "read_to_buf failed" before it. The texts from validation, read_failed and other
  // appear without a prefix.
  const Case cases[] = {
      {ParseError::io({"/w/a.xml", {ec, "No such file or directory"}, "read_to_buf failed"}),
       "I/O error: read_to_buf failed: /w/a.xml: No such file or directory"},
      {{ParseError::DeserializeXml{"bad"}}, "Deserialize XML error: bad"},
      {{ParseError::ParseArray{}}, "Parse array failed"},
      {{ParseError::ParseFromString{}}, "Parse from string failed"},
      {{ParseError::MissingAttribute{"name"}}, "Missing Attribute: `name`"},
      {{ParseError::InvalidParentTag{"joint", "worldbody"}}, "Invalid Parent Tag `joint` for `worldbody`"},
      {{ParseError::MissingParentTag{}}, "Missing Parent Tag"},
      {{ParseError::MultipleOrientation{}}, "multiple orientation definition"},
      {ParseError::validation("reftype and refname should be set togethor x"), "reftype and refname should be set togethor x"},
      {{ParseError::InvalidAttributeValue{"geom", "type", "cube"}}, "Invalid attribute value: `geom`.`type` = `cube`"},
      {ParseError::read_failed("geom@size: x at line: 1"), "geom@size: x at line: 1"},
      {ParseError::invalid_path("m/a.obj", "not found"), "Invalid path `m/a.obj`: not found"},
      {{ParseError::CycleInclude{{"Cycle include detected:\na\n -> a"}}}, "Cycle include detected:\na\n -> a"},
      {ParseError::other("other"), "other"},
  };
  // No case name is streamed, so a failing row is recognised by its expected text.
  for (const Case& c : cases) EXPECT_EQ(c.error.message(), c.text);
}

}  // namespace
