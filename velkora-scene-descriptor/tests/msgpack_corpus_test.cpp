// The fixture scenes under testdata/scenes read from their MessagePack twins (the same
// keys and values, converted from the JSON text) to the same records as from JSON.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "msgpack_support.hpp"
#include "velkora_scene_descriptor/serde/debug_text.hpp"
#include "velkora_scene_descriptor/serde/json.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace {

using namespace velkora_scene_descriptor;

// Binary mode keeps line endings as they are in the file. A file that does not open records a
// failure and yields empty text, without stopping the caller.
std::string scene_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) ADD_FAILURE() << "cannot open " << file;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MsgpackCorpus, EverySceneReadsLikeItsJsonForm) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  // Fatal, because building a path from a null pointer in the loop below would be undefined
  // behaviour.
  ASSERT_NE(root, nullptr) << "TARVEN_TESTDATA is not set";
  std::size_t scenes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(root) / "scenes")) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++scenes;
    const std::string text = scene_text(entry.path());
    auto from_json = serde::from_json<World>(text);
    ASSERT_TRUE(from_json) << from_json.error().message();
    // Both reads start from the same text, so a difference in the debug texts comes from the
    // conversion or from one of the readers.
    auto from_msgpack = serde::from_msgpack<World>(msgpack_support::from_json_text(text));
    ASSERT_TRUE(from_msgpack) << from_msgpack.error().message();
    EXPECT_EQ(serde::debug_text(*from_msgpack), serde::debug_text(*from_json));
  }
  // Without this, a directory holding no .json file would pass with nothing compared.
  EXPECT_GT(scenes, 0u);
}

}  // namespace
