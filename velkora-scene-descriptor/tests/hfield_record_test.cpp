// Height-field sources read from JSON.

#include <gtest/gtest.h>

#include "read_support.hpp"
#include "velkora_scene_descriptor/hfield.hpp"

namespace {

using namespace velkora_scene_descriptor::hfield;
using read_support::expect_errors;
using read_support::read;

// Reads height fields from JSON, with samples given inline or through a file path, and checks the
// fields and the error texts. Inline samples form one flat list that is indexed as row × ncol +
// column. Reading checks types, required keys and fixed array lengths, but does not compare the
// number of samples with the grid size.
TEST(HFieldRecords, InMemoryGridIsRowMajor) {
  const auto field = read<HFieldSource>(
      R"({"ncol": 2, "nrow": 2, "size": [4, 4], "height_scale": 1,
          "source_type": {"Buffer": {"hfield": [0, 0.5, 0.5, 1], "name": "h"}}})");
  EXPECT_EQ(field.ncol, 2u);
  EXPECT_EQ(field.nrow, 2u);
  EXPECT_EQ(field.size, (std::array<float, 2>{4, 4}));
  EXPECT_EQ(field.height_scale, 1.0f);
  const auto& buffer = std::get<HFieldBuffer>(field.source_type);
  EXPECT_EQ(buffer.name, "h");
  // Row 1, column 0.
  EXPECT_EQ(buffer.hfield[1 * field.ncol + 0], 0.5f);
}

TEST(HFieldRecords, FileSourcesAndUncheckedCounts) {
  // In keyed form `content_type` may be left out. The array form used next has to fill both slots.
  const auto file = read<HFieldSourceType>(R"({"Path": {"path": "terrain.png"}})");
  EXPECT_EQ(std::get<HFieldPath>(file).path, "terrain.png");
  EXPECT_FALSE(std::get<HFieldPath>(file).content_type);
  const auto typed = read<HFieldSourceType>(R"({"Path": ["h.png", "image/png"]})");
  EXPECT_EQ(std::get<HFieldPath>(typed).content_type, "image/png");
  // The sample count is not checked against nrow × ncol.
  const auto mismatched = read<HFieldSource>(R"([3, 3, [1, 1], 0.5, {"Buffer": [[1], "b"]}])");
  EXPECT_EQ(std::get<HFieldBuffer>(mismatched.source_type).hfield.size(), 1u);
}

TEST(HFieldRecords, Errors) {
  // A `size` with three numbers is reported as trailing characters at the third number, column 17,
  // and not as a wrong length. For `ncol`, 2.5 is the wrong type, while -1 is an integer outside
  // the allowed range, hence "invalid value".
  expect_errors<HFieldSource>({
      {R"({"ncol": 2, "nrow": 2, "size": [4, 4], "source_type": {"Path": ["a", null]}})",
       "missing field `height_scale` at line 1 column 76"},
      {R"({"nrow": 2, "size": [4, 4], "height_scale": 1})", "missing field `ncol` at line 1 column 46"},
      {R"([2, 2, [4, 4], 1])", "invalid length 4, expected struct HFieldSource with 5 elements at line 1 column 17"},
      {R"({"size": [1, 2, 3]})", "trailing characters at line 1 column 17"},
      {R"({"ncol": 2.5})", "invalid type: floating point `2.5`, expected usize at line 1 column 13"},
      {R"({"ncol": -1})", "invalid value: integer `-1`, expected usize at line 1 column 12"},
      {"true", "invalid type: boolean `true`, expected struct HFieldSource at line 1 column 4"},
  });
  // The array ["terrain.png"] is refused for its length although the same content with keys is
  // accepted. A source is an object with a single key: after the `Path` value the reader expects
  // the closing brace, so the comma at column 23 is the error.
  expect_errors<HFieldSourceType>({
      {R"({"Path": ["terrain.png"]})",
       "invalid length 1, expected struct variant HFieldSourceType::Path with 2 elements at line 1 column 24"},
      {R"({"Path": {"content_type": "x"}})", "missing field `path` at line 1 column 30"},
      {R"({"Buffer": {}})", "missing field `hfield` at line 1 column 13"},
      {R"({"Buffer": {"hfield": []}})", "missing field `name` at line 1 column 25"},
      {R"("Buffer")", "invalid type: unit variant, expected struct variant"},
      {R"({"buffer": {}})", "unknown variant `buffer`, expected `Path` or `Buffer` at line 1 column 9"},
      {R"({"Path": {"path": "a"}, "Buffer": {}})", "expected value at line 1 column 23"},
  });
}

}  // namespace
