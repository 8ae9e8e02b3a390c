// The fixture scenes under testdata/scenes: each reads as a World and validates; the
// showcase scene's debug text equals the text kept next to it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "velkora_scene_descriptor/serde/debug_text.hpp"
#include "velkora_scene_descriptor/serde/json.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace scene_corpus_test {

namespace {

using namespace velkora_scene_descriptor;

// ADD_FAILURE records a failure without leaving the function, which ASSERT macros could not do
// here because they need a void return. A caller then gets an empty string, and its own parse
// check reports the rest. Binary mode hands over the bytes as stored, without line-end
// translation.
std::string scene_text(const std::string& file) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  if (root == nullptr) {
    ADD_FAILURE() << "TARVEN_TESTDATA is not set";
    return {};
  }
  std::ifstream in(std::filesystem::path(root) / "scenes" / file, std::ios::binary);
  if (!in) ADD_FAILURE() << "cannot open " << file;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts by draining the iterator, whose null result marks the end. Nested links count too:
// branched_tree.json holds one body but five links.
std::size_t link_count(const World& world) {
  std::size_t count = 0;
  auto links = world.hierarchy.iter_links();
  while (links.next() != nullptr) ++count;
  return count;
}

TEST(SceneCorpus, EverySceneReadsAndValidates) {
  struct Scene {
    const char* file;
    const char* name;
    std::size_t bodies;
    std::size_t links;
  };
  const Scene scenes[] = {
      {"pendulum.json", "pendulum", 1, 1},
      {"double_pendulum.json", "double_pendulum", 1, 2},
      {"free_box.json", "free_box", 1, 1},
      {"branched_tree.json", "branched_tree", 1, 5},
      {"sensors_actuators.json", "sensor_arm", 1, 3},
      {"mesh_assets.json", "mesh_assets", 2, 2},
      {"height_field.json", "terrain", 1, 1},
      {"visuals.json", "lit_room", 1, 1},
      {"gaussian_splats.json", "scanned_room", 1, 1},
      {"scene_settings.json", "settings", 3, 3},
      {"showcase.json", "showcase \"all\"", 1, 1},
  };
  for (const Scene& scene : scenes) {
    // The loop shares its checks among all scenes, so the trace is what names the file in a
    // failure message.
    SCOPED_TRACE(scene.file);
    auto world = serde::from_json<World>(scene_text(scene.file));
    // ASSERT guards the dereferences below and leaves the whole test, so scenes after an
    // unreadable one are not tried. The EXPECT checks let the loop go on.
    ASSERT_TRUE(world) << world.error().message();
    EXPECT_EQ(world->name, scene.name);
    EXPECT_EQ(world->hierarchy.bodies.size(), scene.bodies);
    EXPECT_EQ(link_count(*world), scene.links);
    const auto valid = world->validate();
    EXPECT_TRUE(valid) << valid.error();
  }
}

TEST(SceneCorpus, ShowcaseDebugText) {
  auto world = serde::from_json<World>(scene_text("showcase.json"));
  ASSERT_TRUE(world) << world.error().message();
  std::string expected = scene_text("showcase.debug.txt");
  // The expected text is one line; the file may end with a line break.
  if (!expected.empty() && expected.back() == '\n') expected.pop_back();
  EXPECT_EQ(serde::debug_text(*world), expected);
}

}  // namespace

}  // namespace scene_corpus_test
