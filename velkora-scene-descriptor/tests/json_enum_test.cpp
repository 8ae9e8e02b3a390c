// Enumerations read from JSON: the bare-name form and the one-key object form.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_support.hpp"
#include "sample_records.hpp"

namespace {

using namespace sample;
using velkora_scene_descriptor::serde::from_json;

using read_support::error_of;
using read_support::expect_errors;

TEST(JsonEnum, UnitVariantsReadInBothForms) {
  // A variant without data may be written as its bare name or as an object with that name as its
  // single key and null as the value. Whitespace around the key and colon is allowed.
  EXPECT_EQ(from_json<ShapeFit>(R"("Aabb")").value(), ShapeFit::Aabb);
  EXPECT_EQ(from_json<ShapeFit>(R"({"InertiaBox": null})").value(), ShapeFit::InertiaBox);
  EXPECT_EQ(from_json<ShapeFit>(" { \"Aabb\" : null } ").value(), ShapeFit::Aabb);
  EXPECT_EQ(from_json<SolverType>(R"("Newton")").value(), SolverType::Newton);
  EXPECT_EQ(from_json<Node>(R"({"fit": "Aabb", "solver": null})")->fit, ShapeFit::Aabb);
  EXPECT_EQ(from_json<Node>(R"({"solver": {"PGSIMPR": null}})")->solver, SolverType::PGSIMPR);
  // For an optional enumeration a bare null means absent, while null inside the object form
  // belongs to the named variant, as in the line above.
  EXPECT_EQ(from_json<Node>(R"({"solver": null})")->solver, std::nullopt);
}

TEST(JsonEnum, DataVariantsReadTheirPayloads) {
  // "Hard" is read like a record: by key, where "other" is skipped and the absent erp becomes
  // empty, or as an array in field order, where erp needs an explicit null. The springs wrap a
  // record and accept its object and array forms. "Pair" takes an array.
  auto node = from_json<Node>(R"({"models": [
      "Rigid", {"Rigid": null},
      {"Hard": {"bounciness": 0.5, "other": [1, {}]}}, {"Hard": [1, null]},
      {"ForceSpring": {"k": 1, "d": 2}}, {"AccelerationSpring": [3, 4]},
      {"Pair": ["a", "b"]}]})");
  ASSERT_TRUE(node) << node.error().message();
  const std::vector<Model> expected = {
      Rigid{}, Rigid{}, Hard{0.5f, std::nullopt}, Hard{1, std::nullopt}, ForceSpring{{1, 2}},
      AccelerationSpring{{3, 4}}, Pair{"a", "b"},
  };
  // Stops here on a mismatch, because the loop indexes both lists by the expected size.
  ASSERT_EQ(node->models.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Comparing as variants checks both which alternative is held and its contents.
    EXPECT_TRUE(static_cast<const Model::variant&>(node->models[i]) == static_cast<const Model::variant&>(expected[i]))
        << "model " << i;
  }
}

TEST(JsonEnum, Errors) {
  // Columns count from 1. An unknown name is reported at its closing quote, in the object form
  // before the colon is read. A second key is refused at the comma, since the object must hold
  // exactly one. A bare name for a variant with data is reported beyond the name: at the bracket
  // in column 19 for "Hard", but past the comma, at column 22, for "Pair". Null for a plain
  // enumeration gives "expected value", not a type error.
  expect_errors<Node>({
      {R"({"fit": "aabb"})", "unknown variant `aabb`, expected `Aabb` or `InertiaBox` at line 1 column 14"},
      {R"({"fit": {"aabb": null}})", "unknown variant `aabb`, expected `Aabb` or `InertiaBox` at line 1 column 15"},
      {R"({"solver": "pgs"})", "unknown variant `pgs`, expected one of `PGS`, `PGSIMPR`, `Newton` at line 1 column 16"},
      {R"({"fit": null})", "expected value at line 1 column 9"},
      {R"({"fit": 3})", "expected value at line 1 column 9"},
      {R"({"fit": ["Aabb"]})", "expected value at line 1 column 9"},
      {R"({"fit": {}})", "expected value at line 1 column 10"},
      {R"({"fit": {1: null}})", "key must be a string at line 1 column 10"},
      {R"({"fit": {)", "EOF while parsing an object at line 1 column 9"},
      {R"({"fit": {"Aabb" null}})", "expected `:` at line 1 column 17"},
      {R"({"fit": {"Aabb": 0}})", "invalid type: integer `0`, expected unit at line 1 column 19"},
      {R"({"fit": {"Aabb": null, "InertiaBox": null}})", "expected value at line 1 column 22"},
      {R"({"fit": {"Aabb": null)", "EOF while parsing an object at line 1 column 21"},
      {R"({"fit":)", "EOF while parsing a value at line 1 column 7"},
      {R"({"models": ["Hard"]})", "invalid type: unit variant, expected struct variant at line 1 column 19"},
      {R"({"models": ["ForceSpring"], "x": 1})",
       "invalid type: unit variant, expected newtype variant at line 1 column 26"},
      {R"({"models": ["Pair" , 1]})", "invalid type: unit variant, expected tuple variant at line 1 column 22"},
      {R"({"models": [{"Pair": ["a"]}]})",
       "invalid length 1, expected tuple variant Model::Pair with 2 elements at line 1 column 26"},
      {R"({"models": [{"Pair": "a"}]})",
       "invalid type: string \"a\", expected tuple variant Model::Pair at line 1 column 24"},
      {R"({"models": [{"Pair": ["a", "b", "c"]}]})", "trailing characters at line 1 column 33"},
      {R"({"models": [{"Hard": {}}]})", "missing field `bounciness` at line 1 column 23"},
      {R"({"models": [{"Hard": [1]}]})",
       "invalid length 1, expected struct variant Model::Hard with 2 elements at line 1 column 24"},
      {R"({"models": [{"Hard": 1}]})", "invalid type: integer `1`, expected struct variant Model::Hard at line 1 column 23"},
      {R"({"models": [{"Hard": {"erp": 1, "erp": 2}}]})", "duplicate field `erp` at line 1 column 38"},
      {R"({"models": [{"Hardy": null}]})",
       "unknown variant `Hardy`, expected one of `Hard`, `ForceSpring`, `AccelerationSpring`, `Rigid`, `Pair` at "
       "line 1 column 20"},
      {R"({"models": [{"ForceSpring": null}]})",
       "invalid type: null, expected struct StiffnessDamping at line 1 column 32"},
      {R"({"models": [{"ForceSpring": {"k": 1}}]})", "missing field `d` at line 1 column 36"},
  });
  // The wording depends on how many variants exist: one is named alone, two are joined with "or",
  // and three or more are listed after "one of".
  EXPECT_EQ(error_of<Lonely>(R"("Other")"), "unknown variant `Other`, expected `Only` at line 1 column 7");
  EXPECT_EQ(from_json<Lonely>(R"("Only")").value(), Lonely::Only);
}

}  // namespace
