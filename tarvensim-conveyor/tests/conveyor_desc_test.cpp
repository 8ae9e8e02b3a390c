// Reading conveyor descriptions from plug-in key/value texts.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_conveyor/conveyor_desc.hpp"

namespace conveyor_desc_test {

namespace {

using tarvensim_conveyor::ConveyorDesc;
using tarvensim_conveyor::parse_vec3;
using Config = std::map<std::string, std::string>;

// The expected value is an aggregate in the order body, joint, name, axis, rollpos, gain,
// circular.
struct DescCase {
  std::string label;
  Config config;
  ConveyorDesc expected;
};

// Besides the plain values, the table fixes what is tolerated: an unknown key ("colour"), a fourth
// number in a vector and a leading plus sign.
TEST(ConveyorDesc, KeysFillTheDescriptionOverItsDefaults) {
  const std::vector<DescCase> cases{
      {"defaults", {{"body", "b"}, {"joint", "j"}}, {"b", "j", "belt", {1, 0, 0}, {0, 0, 0}, 1.0f, false}},
      {"every key",
       {{"body", "b"},
        {"joint", "j"},
        {"type", "circular"},
        {"axis", "0 0 2"},
        {"rollpos", "1 2 3"},
        {"gain", "2.5"},
        {"colour", "red"}},
       {"b", "j", "belt", {0, 0, 2}, {1, 2, 3}, 2.5f, true}},
      {"straight type",
       {{"body", "b"}, {"joint", "j"}, {"type", "straight"}, {"gain", "-1e-1"}},
       {"b", "j", "belt", {1, 0, 0}, {0, 0, 0}, -0.1f, false}},
      {"extra numbers ignored",
       {{"body", "b"}, {"joint", "j"}, {"axis", "1 0 0 5"}, {"gain", "+3"}},
       {"b", "j", "belt", {1, 0, 0}, {0, 0, 0}, 3.0f, false}},
  };
  for (const DescCase& c : cases) {
    SCOPED_TRACE(c.label);
    const auto desc = ConveyorDesc::from_plug({"belt", c.config});
    ASSERT_TRUE(desc) << desc.error();
    // The floats are compared exactly; "-1e-1" has to parse to the same float as the literal
    // -0.1f.
    EXPECT_EQ(*desc, c.expected);
  }
}

struct ErrorCase {
  std::string label;
  Config config;
  std::string message;
};

// Two cases carry a second fault to pin the order of the checks: body comes before type, and type
// before joint.
TEST(ConveyorDesc, BadDescriptionsFailWithTheirMessage) {
  const std::vector<ErrorCase> cases{
      {"no body", {{"joint", "j"}, {"type", "belt"}}, "body is required"},
      {"unknown type before a missing joint", {{"body", "b"}, {"type", "belt"}}, "Unknown conveyor type: belt"},
      {"no joint", {{"body", "b"}}, "joint is required"},
      {"gain with a space", {{"body", "b"}, {"joint", "j"}, {"gain", " 2"}}, "gain must be a number: 2"},
      {"gain not a number", {{"body", "b"}, {"joint", "j"}, {"gain", "fast"}}, "gain must be a number:fast"},
      {"two numbers", {{"body", "b"}, {"joint", "j"}, {"axis", "1 2"}}, "axis: expected three numbers, got \"1 2\""},
      {"a word", {{"body", "b"}, {"joint", "j"}, {"rollpos", "1 x 2"}}, "rollpos: not a number: \"x\""},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.label);
    const auto desc = ConveyorDesc::from_plug({"belt", c.config});
    ASSERT_FALSE(desc);
    // In the " 2" case the space after the colon comes from the value itself, as the gain message
    // adds none.
    EXPECT_EQ(desc.error(), c.message);
  }
}

// The literals are broken after a hex escape because a following digit would otherwise be read as
// part of that escape.
TEST(ConveyorDesc, VectorsSplitAtAnyWhiteSpace) {
  // Tabs, new lines, no-break space U+00A0, em space U+2003, ideographic space U+3000.
  const auto v = parse_vec3(
      "\t1.5\n \xC2\xA0-2\xE2\x80\x83"
      "3e1\xE3\x80\x80");
  ASSERT_TRUE(v) << v.error();
  // The ideographic space at the end closes the last number and adds no fourth piece.
  EXPECT_EQ(*v, (std::array<float, 3>{1.5f, -2.0f, 30.0f}));
  EXPECT_FALSE(parse_vec3(""));
  // The no-break space does separate the digits, but two pieces are one too few.
  EXPECT_FALSE(
      parse_vec3("1\xC2\xA0"
                 "2"));
}

}  // namespace

}  // namespace conveyor_desc_test
