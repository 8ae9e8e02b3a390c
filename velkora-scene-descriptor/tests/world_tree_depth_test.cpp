// Link trees far deeper than a recursion could walk, on a thread with a small stack: the
// scene descriptor's own passes walk them with explicit stacks, and its readers take any
// depth up to the nesting limit and refuse the level past it.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "msgpack_support.hpp"
#include "tarven_testing/small_stack.hpp"
#include "read_support.hpp"
#include "velkora_scene_descriptor/serde/compiled_forms.hpp"
#include "velkora_scene_descriptor/serde/debug_text.hpp"
#include "velkora_scene_descriptor/serde/json.hpp"
#include "velkora_scene_descriptor/serde/msgpack.hpp"
#include "velkora_scene_descriptor/tools/world_accumulator.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace world_tree_depth_test {

namespace serde = velkora_scene_descriptor::serde;
namespace tools = velkora_scene_descriptor::tools;
using msgpack_support::Bytes;
using msgpack_support::Pack;
using velkora_scene_descriptor::World;
using velkora_scene_descriptor::multibody::link::Link;

constexpr std::size_t kSmallStack = 256 * 1024;

/// Runs `work` on a new thread whose stack is `kSmallStack` bytes, and waits for it.
void on_small_stack(const std::function<void()>& work) { tarven_testing::run_on_small_stack(work, kSmallStack); }

/// A world of one body whose links "l0" … nest `depth` deep, each with a named joint.
World chain(int depth) {
  Link tip;
  for (int i = depth - 1; i >= 0; --i) {
    Link link;
    link.name = "l" + std::to_string(i);
    link.joints.resize(1);
    link.joints[0].name = "j" + std::to_string(i);
    if (i + 1 < depth) link.children.push_back(std::move(tip));
    tip = std::move(link);
  }
  World world;
  world.hierarchy.bodies.resize(1);
  world.hierarchy.bodies[0].link = std::move(tip);
  return world;
}

std::size_t depth_of(const Link& root) {
  std::size_t depth = 1;
  for (const Link* link = &root; !link->children.empty(); link = &link->children[0]) ++depth;
  return depth;
}

TEST(DeepTree, EveryPassOverAHundredThousandLevels) {
  constexpr int kDepth = 100'000;
  on_small_stack([] {
    World world = chain(kDepth);
    const World copy = world;
    EXPECT_EQ(depth_of(copy.hierarchy.bodies[0].link), std::size_t{kDepth});
    EXPECT_TRUE(world.validate());
    EXPECT_EQ(world.hierarchy.bodies[0].link.num_dof_pos(), std::size_t{kDepth});
    const std::string text = serde::debug_text(world);
    EXPECT_EQ(text, serde::debug_text(copy));
    EXPECT_NE(text.find("\"l99999\""), std::string::npos);

    tools::WorldAccumulator accumulator;
    EXPECT_TRUE(accumulator.merge(std::move(world)));
    EXPECT_EQ(read_support::message_of(accumulator.merge(copy)),
              "Duplicate joint name found: `j0`, in link 'l0' and link 'l0'");
    world = std::move(accumulator).take();
    world.modify_name_with_kind(tools::name::NameModifyKind::Prefix, "p_", true);
    EXPECT_EQ(world.hierarchy.find_link("p_l99999")->joints[0].name, "p_j99999");
  });
}

/// A world whose one body's link chain is `generations` links deep, as MessagePack.
Bytes msgpack_chain(int generations) {
  Pack pack;
  pack.map(1).str("hierarchy").map(1).str("bodies").array(1).map(1).str("link");
  for (int i = 1; i < generations; ++i) pack.map(1).str("children").array(1);
  pack.map(0);
  return pack;
}

/// The same as JSON.
std::string json_chain(int generations) {
  std::string document = R"({"hierarchy": {"bodies": [{"link": )";
  for (int i = 1; i < generations; ++i) document += R"({"children": [)";
  document += "{}";
  for (int i = 1; i < generations; ++i) document += "]}";
  return document + "}]}}";
}

TEST(DeepTree, ReadersTakeTheNestingLimitOnASmallStack) {
  // World, hierarchy, bodies and body are four levels, each link two (its record and its
  // children), the innermost link one: a chain of g links nests 2g + 3 levels.
  on_small_stack([] {
    for (int generations : {5000, 49'998}) {
      auto from_msgpack = serde::from_msgpack<World>(msgpack_chain(generations));
      ASSERT_TRUE(from_msgpack.has_value()) << from_msgpack.error().message();
      EXPECT_EQ(depth_of(from_msgpack->hierarchy.bodies[0].link), std::size_t(generations));
      EXPECT_TRUE(from_msgpack->validate());
      auto from_json = serde::from_json<World>(json_chain(generations));
      ASSERT_TRUE(from_json.has_value()) << from_json.error().message();
      EXPECT_EQ(serde::debug_text(*from_json), serde::debug_text(*from_msgpack));
    }
    // The 100,001st level opens the record of link 49,999: 26 bytes, then 11 per link,
    // in MessagePack; 35 bytes, then 14 per link, in JSON.
    for (int generations : {49'999, 1'000'000}) {
      EXPECT_EQ(serde::from_msgpack<World>(msgpack_chain(generations)).error().message(),
                "nesting deeper than 100000 levels at byte 550004");
      EXPECT_EQ(read_support::error_of<World>(json_chain(generations)),
                "nesting deeper than 100000 levels at line 1 column 700008");
    }
  });
}

/// The levels a refusal for want of stack names: n of "nesting of {n} levels exceeds the
/// stack left to read it…"; 0 when the text is another.
std::size_t levels_named(const std::string& text) {
  std::size_t levels = 0;
  int taken = 0;
  const int read = std::sscanf(text.c_str(), "nesting of %zu levels exceeds the stack left to read it%n", &levels, &taken);
  return read == 1 && taken > 0 ? levels : 0;
}

TEST(DeepTree, AReadOutrunningItsStackIsRefusedWithTheNestingError) {
  // Read straight from a reader, without the stack sized for its depth: 10,000 links want
  // over 10 MiB of a 256 KiB stack. Each level checks the stack left, so the read gives up
  // with the nesting error before the end of the stack, and before the end of the input,
  // naming the level it reached rather than the count limit it is far short of.
  on_small_stack([] {
    const std::string text = json_chain(10'000);
    serde::JsonReader de(text);
    const auto from_json = serde::read_json<World>(de);
    ASSERT_FALSE(from_json.has_value());
    const std::size_t json_levels = levels_named(from_json.error().text);
    ASSERT_GT(json_levels, 5u) << from_json.error().text;
    EXPECT_EQ(from_json.error().text,
              "nesting of " + std::to_string(json_levels) + " levels exceeds the stack left to read it");
    // The level named is the bracket the reader stood on.
    const std::size_t column = from_json.error().column;
    EXPECT_EQ(serde::json_nesting(std::string_view(text).substr(0, column)), json_levels);
    std::printf("JSON refused at level %zu, column %zu of %zu\n", json_levels, column, text.size());
    EXPECT_LT(column, text.size() / 2);

    const Bytes bytes = msgpack_chain(10'000);
    serde::MsgpackReader rd(bytes);
    const auto from_msgpack = serde::read_msgpack<World>(rd);
    ASSERT_FALSE(from_msgpack.has_value());
    const std::size_t msgpack_levels = levels_named(from_msgpack.error().text);
    ASSERT_GT(msgpack_levels, 5u) << from_msgpack.error().text;
    // Link k's record (level 2k + 3) starts at byte 26 + 11 (k - 1), its children's array
    // (level 2k + 4) 10 bytes later.
    const std::size_t link = (msgpack_levels - 3) / 2;
    const std::size_t marker = 26 + 11 * (link - 1) + (msgpack_levels % 2 == 0 ? 10 : 0);
    EXPECT_EQ(from_msgpack.error().text, "nesting of " + std::to_string(msgpack_levels) +
                                             " levels exceeds the stack left to read it at byte " +
                                             std::to_string(marker));
    std::printf("MessagePack: %s of %zu bytes\n", from_msgpack.error().text.c_str(), bytes.size());
    EXPECT_LT(marker, bytes.size() / 2);
  });
}

}  // namespace world_tree_depth_test
