// Stages whose prims nest thousands of levels deep: read, composed and converted without
// recursion (on a thread with a small stack), or refused at the nesting limit.

#include <gtest/gtest.h>

#include <cstddef>
#include <expected>
#include <string>

#include "tarven_testing/small_stack.hpp"
#include "support/temp_stage.hpp"
#include "usd2vsd_rs/convert/compile_file.hpp"

namespace usd2vsd_rs {
namespace deep_stage_test {
namespace {

namespace fs = std::filesystem;
using convert::compile_file;

/// `levels` rigid bodies, each inside the one before and hinged to it by a joint of its own.
std::string hinged_chain(std::size_t levels) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) {
    text += "def Xform \"b\" ( prepend apiSchemas = [\"PhysicsRigidBodyAPI\"] ) {\n"
            "double3 xformOp:translate = (0, 0, 0.1)\nuniform token[] xformOpOrder = [\"xformOp:translate\"]\n";
    if (i > 0)
      text += "def PhysicsRevoluteJoint \"j\" { rel physics:body0 = <../..>\nrel physics:body1 = <..> }\n";
  }
  return text + std::string(levels, '}') + "\n";
}

TEST(DeepStages, AChainOfFiveThousandNestedBodiesConvertsToALinkTree) {
  testing::TempFolder folder;
  constexpr std::size_t kLevels = 5000;
  const fs::path file = folder.write_stage(hinged_chain(kLevels));
  std::expected<convert::CompiledUsd, velkora_usd_scene::MessageError> compiled =
      std::unexpected(velkora_usd_scene::MessageError{"not run"});
  // The World is handed back and dropped here: its link tree is the scene descriptor's.
  tarven_testing::run_on_small_stack([&] { compiled = compile_file(file); });
  ASSERT_TRUE(compiled) << compiled.error().message();
  ASSERT_EQ(compiled->world.hierarchy.bodies.size(), 1u);
  std::size_t depth = 0;
  std::string path;
  for (const auto* link = &compiled->world.hierarchy.bodies[0].link; link;
       link = link->children.empty() ? nullptr : &link->children[0]) {
    path += "/b";
    ASSERT_EQ(link->name, path);
    ASSERT_EQ(link->joints.size(), depth == 0 ? 0u : 1u);
    EXPECT_NEAR(link->local_translation.z(), 0.1f, 1e-3f);  // world poses of single precision
    ++depth;
  }
  EXPECT_EQ(depth, kLevels);
}

TEST(DeepStages, AMillionNestedPrimsAreRefusedAtTheLimitQuickly) {
  testing::TempFolder folder;
  constexpr std::size_t kLevels = 1'000'000;
  std::string text;
  for (std::size_t i = 0; i < kLevels; ++i) text += "def Xform \"b\" {\n";
  const fs::path file = folder.write_stage(text + std::string(kLevels, '}'));
  auto compiled = compile_file(file);
  ASSERT_FALSE(compiled);
  // "#usda 1.0" is line 1; the prim opening level 100,001 is on line 100,002.
  EXPECT_EQ(compiled.error().message(),
            fs::canonical(file).string() + ":100002:15: nesting deeper than 100000 levels");
}

}  // namespace
}  // namespace deep_stage_test
}  // namespace usd2vsd_rs
