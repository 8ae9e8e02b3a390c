// A chain of thousands of links reads and compiles, also on a thread with a small
// stack; elements nested past the shared limit are refused at their line.

#include "urdf2vsd/convert/world.hpp"
#include "urdf2vsd/read_urdf.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <tarven_utils/nesting_limit.hpp>

#include "tarven_testing/small_stack.hpp"

namespace urdf2vsd {
namespace {

constexpr std::size_t kChain = 5'000;
constexpr std::size_t kHostile = 1'000'000;

/// A rope of `links` links of 10 g, 2 cm apart, each hinged to the one before.
std::string rope(std::size_t links) {
  std::string text = R"(<robot name="rope">)";
  for (std::size_t i = 0; i < links; ++i) {
    text += fmt::format(
        R"(<link name="l{}"><inertial><mass value="0.01"/><inertia ixx="1e-6" iyy="1e-6" izz="1e-6"/></inertial>)"
        R"(<collision><geometry><sphere radius="0.01"/></geometry></collision></link>)",
        i);
    if (i > 0) {
      text += fmt::format(
          R"(<joint name="j{}" type="continuous"><parent link="l{}"/><child link="l{}"/>)"
          R"(<origin xyz="0 0 -0.02"/><axis xyz="0 1 0"/></joint>)",
          i, i - 1, i);
    }
  }
  return text + "</robot>";
}

/// `<robot>` on line 1 around `depth` elements `<{tag}>`, element k on line k + 1.
std::string nested(std::string_view tag, std::size_t depth) {
  std::string text = R"(<robot name="r">)";
  for (std::size_t i = 0; i < depth; ++i) text.append("\n<").append(tag).append(">");
  for (std::size_t i = 0; i < depth; ++i) text.append("</").append(tag).append(">");
  return text + "</robot>";
}

/// The links on the path from the first root through first children.
std::size_t chain_depth(const velkora_scene_descriptor::World& world) {
  std::size_t depth = 0;
  for (const auto* link = &world.hierarchy.bodies.at(0).link;; link = &link->children.front()) {
    ++depth;
    if (link->children.empty()) return depth;
  }
}

TEST(DeepUrdf, ChainOfThousandsOfLinksCompiles) {
  auto robot = urdf::read_urdf(rope(kChain));
  ASSERT_TRUE(robot.has_value()) << robot.error();
  EXPECT_EQ(robot->links.size(), kChain);
  auto compiled = convert::world::compile_world(*robot);
  ASSERT_TRUE(compiled.has_value()) << compiled.error().message();
  EXPECT_EQ(chain_depth(compiled->world), kChain);
}

TEST(DeepUrdf, ChainCompilesOnASmallStack) {
  std::optional<std::string> failure;
  tarven_testing::run_on_small_stack([&] {
    auto robot = urdf::read_urdf(rope(kChain));
    if (!robot) {
      failure = robot.error();
      return;
    }
    auto compiled = convert::world::compile_world(*robot);
    if (!compiled) failure = compiled.error().message();
    else if (chain_depth(compiled->world) != kChain) failure = "links were lost";
  });
  EXPECT_FALSE(failure) << *failure;
}

TEST(DeepUrdf, NestingPastTheLimitIsRefusedAtItsLine) {
  // Element k sits at depth k + 1: the first one too deep is element 100000, on line 100001.
  const std::string expected =
      fmt::format("{} at line: {}", tarven_utils::nesting_too_deep_message(), tarven_utils::kMaxNestingDepth + 1);
  for (const std::string_view tag : {"link", "anything"}) {
    SCOPED_TRACE(tag);
    auto robot = urdf::read_urdf(nested(tag, kHostile));
    ASSERT_FALSE(robot.has_value());
    EXPECT_EQ(robot.error(), expected);
  }
}

}  // namespace
}  // namespace urdf2vsd
