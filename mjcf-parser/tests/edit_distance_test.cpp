/*
 * Checks the edit count between two strings, taken in both orders, and the suggestion of a
 * declared attribute for a mistyped one, which stays empty when no key qualifies.
 */
#include "mjcf_parser/de_wrap/reader.hpp"
#include "mjcf_parser/utils/edit_distance.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace {

using mjcf_parser::utils::edit_distance;

// A swap of neighbours costs one edit, so rnage to range is 1. For ca to abc, swapping and then
// inserting b between the pair would give 2, but 3 is expected.
TEST(EditDistance, CountsInsertionsDeletionsSubstitutionsAndSwaps) {
  const struct {
    std::string_view a, b;
    std::size_t distance;
  } cases[] = {
      {"range", "range", 0}, {"rnage", "range", 1}, {"rang", "range", 1},   {"ranges", "range", 1},
      {"rxnge", "range", 1}, {"", "pos", 3},         {"ca", "abc", 3},       // a swapped pair is not edited again
      {"frictoin", "friction", 1}, {"foo", "pos", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(edit_distance(c.a, c.b), c.distance) << c.a << " " << c.b;
    EXPECT_EQ(edit_distance(c.b, c.a), c.distance) << c.b << " " << c.a;
  }
}

TEST(EditDistance, TheClosestDeclaredAttributeWithinTwoEdits) {
  using mjcf_parser::de_wrap::detail::closest_attribute;
  constexpr std::array<std::string_view, 5> keys = {"@name", "@range", "@__info", "joint", "@ref"};
  EXPECT_EQ(closest_attribute("@rnage", keys), "@range");
  EXPECT_EQ(closest_attribute("@nmae", keys), "@name");
  EXPECT_EQ(closest_attribute("@rf", keys), "@ref") << "one edit beats @name's and @range's";
  EXPECT_EQ(closest_attribute("@info", keys), std::nullopt) << "the source tag is never suggested";
  // Dropping the @ and swapping io would reach joint in two edits, so the key's missing @ is what
  // rules it out.
  EXPECT_EQ(closest_attribute("@jiont", keys), std::nullopt) << "only attributes";
  EXPECT_EQ(closest_attribute("@stiffness", keys), std::nullopt);
}

}  // namespace
