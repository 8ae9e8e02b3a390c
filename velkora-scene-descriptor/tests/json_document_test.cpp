// Whole scene documents: what may stand before and after the World, and how deep
// a link tree may nest under the reader's nesting limit.

#include <gtest/gtest.h>

#include <string>

#include "read_support.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace {

using velkora_scene_descriptor::World;
using velkora_scene_descriptor::serde::from_json;

std::string error_of(std::string_view document) { return read_support::error_of<World>(document); }

TEST(JsonDocument, AroundTheWorld) {
  const struct {
    std::string document;
    const char* message;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {" \t\r\n", "EOF while parsing a value at line 2 column 0"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"null", "invalid type: null, expected struct World at line 1 column 4"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"{}\n\n  }", "trailing characters at line 3 column 3"},
      {"{}  \n\t\r\n ", "<read>"},
      {R"({"hierarchy": null})", "invalid type: null, expected struct Hierarchy at line 1 column 18"},
      {R"({"visual": null})", "invalid type: null, expected struct Visual at line 1 column 15"},
      {R"({"actuators": null})", "invalid type: null, expected a sequence at line 1 column 18"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(c.document), c.message) << c.document;
  }
}

TEST(JsonDocument, SkippedValuesNestWithoutLimit) {
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  EXPECT_EQ(error_of(R"({"source_path": )" + deep + R"(, "name": "w"})"), "<read>");
  EXPECT_EQ(from_json<World>(R"({"unknown": )" + deep + R"(, "name": "w"})")->name, "w");
}

// World (1), hierarchy (2), bodies (3), body (4), base link (5): the link of
// generation g sits at level 5 + 2g and its arrays and objects at 6 + 2g; 100,000
// levels may be open at once.
std::string body_with_generations(int generations, const std::string& innermost_link) {
  std::string document = R"({"hierarchy": {"bodies": [{"link": )";
  for (int g = 0; g < generations; ++g) document += R"({"children": [)";
  document += innermost_link;
  for (int g = 0; g < generations; ++g) document += "]}";
  return document + "}]}}";
}

TEST(JsonDocument, LinkTreeDepth) {
  EXPECT_EQ(error_of(body_with_generations(49'997, R"({"local_translation": [1, 2, 3]})")), "<read>");
  EXPECT_EQ(error_of(body_with_generations(49'997, R"({"name": "tip"})")), "<read>");

  // The innermost open brace is the 100,001st bracket.
  const std::string tip_with_joint = body_with_generations(49'997, R"({"joints": [{}]})");
  const std::string too_deep = body_with_generations(49'998, "{}");
  for (const std::string& document : {tip_with_joint, too_deep}) {
    const std::size_t bracket = document.rfind('{') + 1;
    EXPECT_EQ(error_of(document), "nesting deeper than 100000 levels at line 1 column " + std::to_string(bracket));
  }
  auto world = from_json<World>(body_with_generations(49'997, R"({"name": "tip"})"));
  ASSERT_TRUE(world);
  const auto* link = &world->hierarchy.bodies.at(0).link;
  for (int g = 0; g < 49'997; ++g) link = &link->children.at(0);
  EXPECT_EQ(link->name, "tip");
}

}  // namespace
