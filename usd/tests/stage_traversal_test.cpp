/*
 * Opens composition/traversal.usda and checks two ways of picking out prims: the default
 * traversal, and membership in the collections defined on /Sets.
 */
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
  for (const Prim* prim : stage->traverse(is_default_traversed)) paths.emplace_back(prim->path);
  // ElementsAre also checks the order, which puts a prim before its children and finishes a
  // subtree before the next sibling.
  EXPECT_THAT(paths, ElementsAre("/World", "/World/Visible", "/World/Visible/Leaf", "/World/Instance",
                                 "/World/Instance/Part", "/Sets"));
  // Prims that the traversal skips can still be looked up by path, which is how their flags are
  // read here.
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
  // The nearest listed path decides, so this property can be a member although its prim is not.
  EXPECT_TRUE(bodies->contains("/World/Visible/Leaf.size"));
  // Under this collection's rule /World/Off is a member but its property is not.
  EXPECT_FALSE(bodies->contains("/World/Off.size"));
  EXPECT_FALSE(bodies->contains("/Sets"));
  auto exact = find_collection(*stage, "/Sets", "exact");
  ASSERT_TRUE(exact);
  EXPECT_TRUE(exact->contains("/World/Visible"));
  // The exact collection does not spread from a listed prim to its children.
  EXPECT_FALSE(exact->contains("/World/Visible/Leaf"));
  auto everything = find_collection(*stage, "/Sets", "everything");
  ASSERT_TRUE(everything);
  EXPECT_TRUE(everything->contains("/Sets.anything"));
  EXPECT_FALSE(find_collection(*stage, "/Sets", "absent"));
}

}  // namespace
}  // namespace usd
