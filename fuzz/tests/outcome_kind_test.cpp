#include <gtest/gtest.h>

#include <string>

#include "outcome_kinds.hpp"

namespace tarven_fuzz::driver {
namespace {

TEST(OutcomeKind, NumbersAndQuotedPartsCollapse) {
  EXPECT_EQ(outcome_kind("unknown field `nmae` at line 12 column 7"), "unknown field at line column");
  EXPECT_EQ(outcome_kind("Mesh \"a\" has 3 faces"), outcome_kind("Mesh \"bb\" has 41 faces"));
  EXPECT_EQ(outcome_kind("Mesh \"a\" has 3 faces"), "has faces");
  EXPECT_EQ(outcome_kind("geom x_2 in Body3: bad size 1e-5"), "geom in bad size");
  EXPECT_NE(outcome_kind("missing field `a`"), outcome_kind("duplicate field `a`"));
  EXPECT_EQ(outcome_kind("unclosed `quote 12"), "unclosed");
  EXPECT_EQ(outcome_kind("one two three four five six seven eight"), "one two three four five six");
  // Runs of letters longer than a word are input text: they drop out, so a kind stays short.
  EXPECT_EQ(outcome_kind("bad format " + std::string(5000, 'a') + " is required"), "bad format is required");
  EXPECT_EQ(outcome_kind("twentylettersinaword over"), "twentylettersinaword over");
}

TEST(OutcomeKind, SetTellsNewKinds) {
  OutcomeKinds kinds;
  EXPECT_TRUE(kinds.add("at line 1"));
  EXPECT_FALSE(kinds.add("at line 2"));
  EXPECT_TRUE(kinds.add("ok"));
  EXPECT_EQ(kinds.size(), 2u);
}

}  // namespace
}  // namespace tarven_fuzz::driver
