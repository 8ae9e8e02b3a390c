// Convex-decomposition settings read from JSON.

#include <gtest/gtest.h>

#include <string>

#include "read_support.hpp"
#include "velkora_scene_descriptor/coacd.hpp"

namespace {

using namespace velkora_scene_descriptor::coacd;
using read_support::expect_errors;
using read_support::read;

/// The default settings written out as an object, the first `from` in its text replaced
/// by `to`.
std::string settings(std::string_view from = "", std::string_view to = "") {
  // The line breaks in this text matter, because the expected messages below give line and column.
  std::string text = R"({"threshold": 0.1, "max_convex_hull": 64, "preprocess_mode": "Auto", "prep_resolution": 50,
"sample_resolution": 2000, "mcts_nodes": 20, "mcts_iteration": 5, "mcts_max_depth": 1, "pca": false,
"merge": false, "decimate": false, "max_ch_vertex": 256, "extrude": false, "extrude_margin": 0.01,
"apx_mode": "Ch", "seed": 0, "real_metric": false})";
  // `from` must occur in the text: find would otherwise return npos and replace would throw
  // std::out_of_range.
  if (!from.empty()) text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(CoACDRecords, DefaultsWrittenOutReadAsTheDefault) {
  EXPECT_EQ(read<CoACDConfig>(settings()), CoACDConfig{});
  // All 17 values in declaration order, none of them named. The seed 4294967295 is the largest
  // that fits in 32 unsigned bits.
  const auto c = read<CoACDConfig>(
      R"([5, -1, {"Off": null}, 5, 1, 1, 1, 1, true, true, true, 3, true, 0, "Box", 4294967295, false])");
  EXPECT_EQ(c.threshold, 5.0);  // kept: only the decomposition step refuses it
  EXPECT_EQ(c.max_convex_hull, -1);
  EXPECT_EQ(c.preprocess_mode, CoACDPreprocessMode::Off);
  EXPECT_TRUE(c.pca && c.merge && c.decimate && c.extrude);
  EXPECT_EQ(c.apx_mode, CoACDApxMode::Box);
  EXPECT_EQ(c.seed, 4294967295u);
  EXPECT_EQ(read<CoACDConfig>(settings(R"("Auto")", R"({"Auto": null})")).preprocess_mode, CoACDPreprocessMode::Auto);
  // An integer is accepted for a floating-point field. The reverse is refused: `64.0` fails for
  // `max_convex_hull` in the error cases below.
  EXPECT_EQ(read<CoACDConfig>(settings("0.1", "1")).threshold, 1.0);
}

TEST(CoACDRecords, Errors) {
  // Every field is required in JSON, even though a config built in code has defaults for all of
  // them. The array form likewise needs all 17 elements.
  expect_errors<CoACDConfig>({
      {"{}", "missing field `threshold` at line 1 column 2"},
      {"[0.1, 64, \"Auto\", 50, 2000, 20, 5, 1, false, false, false, 256, false, 0.01, \"Ch\", 0]",
       "invalid length 16, expected struct CoACDConfig with 17 elements at line 1 column 85"},
      {"5", "invalid type: integer `5`, expected struct CoACDConfig at line 1 column 1"},
  });
  // Each case edits the written-out default; the last line of the document is
  // `"apx_mode": "Ch", "seed": 0, "real_metric": false}`.
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  };
  const Case cases[] = {
      {R"(, "real_metric": false)", "", "missing field `real_metric` at line 4 column 28"},
      {R"("threshold": 0.1, )", "", "missing field `threshold` at line 4 column 50"},
      {R"("Auto")", R"("auto")", "unknown variant `auto`, expected one of `Auto`, `On`, `Off` at line 1 column 67"},
      {R"("Ch")", R"("box")", "unknown variant `box`, expected `Ch` or `Box` at line 4 column 17"},
      {R"("seed": 0)", R"("seed": -1)", "invalid value: integer `-1`, expected u32 at line 4 column 29"},
      {R"("max_convex_hull": 64)", R"("max_convex_hull": 64.0)",
       "invalid type: floating point `64.0`, expected i32 at line 1 column 43"},
      {R"("pca": false)", R"("pca": 0)", "invalid type: integer `0`, expected a boolean at line 2 column 96"},
  };
  for (const Case& c : cases) {
    // The replacement text is printed on failure to tell the cases apart.
    EXPECT_EQ(read_support::error_of<CoACDConfig>(settings(c.from, c.to)), c.message) << c.to;
  }
}

}  // namespace
