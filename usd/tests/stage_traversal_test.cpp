#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixture_path.hpp"
#include "usd/collection.hpp"
#include "usd/stage.hpp"

namespace usd {
namespace {

using ::testing::ElementsAre;
using testing::fixture;

TEST(StageTraversal, SkipsInactiveOverOnlyAndClassSubtreesAndEntersInstances) {
  auto stage = Stage::open(fixture("composition/traversal.usda"));
  ASSERT_TRUE(stage) << stage.error().message();
  std::vector<std::string> paths;
  for (const Prim* prim : stage->traverse(is_default_traversed)) paths.push_back(prim->path);
  EXPECT_THAT(paths, ElementsAre("/World", "/World/Visible", "/World/Visible/Leaf", "/World/Instance",
                                 "/World/Instance/Part", "/Sets"));
  EXPECT_TRUE(stage->prim("/Template/Part")->abstract);
  EXPECT_FALSE(stage->prim("/World/OnlyOver/Inside")->defined);
}

TEST(StageCollections, MembershipFollowsTheNearestListedPathAndTheExpansionRule) {
  auto stage = Stage::open(fixture("composition/traversal.usda"));
  ASSERT_TRUE(stage) << stage.error().message();
  auto bodies = find_collection(*stage, "/Sets", "bodies");
  ASSERT_TRUE(bodies);
  EXPECT_TRUE(bodies->contains("/World"));
  EXPECT_TRUE(bodies->contains("/World/Off"));
  EXPECT_FALSE(bodies->contains("/World/Visible"));
  EXPECT_FALSE(bodies->contains("/World/Visible/Leaf"));
  EXPECT_TRUE(bodies->contains("/World/Visible/Leaf.size"));
  EXPECT_FALSE(bodies->contains("/World/Off.size"));
  EXPECT_FALSE(bodies->contains("/Sets"));
  auto exact = find_collection(*stage, "/Sets", "exact");
  ASSERT_TRUE(exact);
  EXPECT_TRUE(exact->contains("/World/Visible"));
  EXPECT_FALSE(exact->contains("/World/Visible/Leaf"));
  auto everything = find_collection(*stage, "/Sets", "everything");
  ASSERT_TRUE(everything);
  EXPECT_TRUE(everything->contains("/Sets.anything"));
  EXPECT_FALSE(find_collection(*stage, "/Sets", "absent"));
}

TEST(StageTraversal, AChainOfFiveThousandPrimsComposesAndTraversesDepthFirst) {
  constexpr std::size_t kLevels = 5000;
  std::string text = "#usda 1.0\n";
  for (std::size_t i = 0; i < kLevels; ++i) text += "def Xform \"P\" {\n";
  text += std::string(kLevels, '}') + "\n";
  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("usd_tests_deep_chain_" + std::to_string(::getpid()) + ".usda");
  std::ofstream(file) << text;
  auto stage = Stage::open(file);
  std::filesystem::remove(file);
  ASSERT_TRUE(stage) << stage.error().message();
  std::vector<const Prim*> prims = stage->traverse(is_default_traversed);
  ASSERT_EQ(prims.size(), kLevels);
  std::string path;
  for (const Prim* prim : prims) {
    path += "/P";
    ASSERT_EQ(prim->path, path);
  }
  EXPECT_TRUE(prims.back()->children.empty());
}

}  // namespace
}  // namespace usd
