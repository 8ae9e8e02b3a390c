// Rows of the low-level tree traced back to the named model's elements, on the tree fixture.

#include "tarvenapp/ui/scene_tree/high_level_node.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "support/tree_robot.hpp"

namespace tarvenapp::ui::scene_tree {
namespace {

using Node = SceneTreeNode;

TEST(HighLevelNode, EveryLowLevelRowOfTheFixtureFindsItsElement) {
  const tarvensim_core::model::Model model = tarvenapp_test::tree_robot_model();
  const auto& apparent = model.store().get<tarvensim_hl::model::apparent::ApparentModel>();
  // Low links: 0 world, 1 base translation, 2 base rotation, 3 arm/upper, 4 tip.
  // Low joints: 0 T3, 1 R3 (the free base), 2 hinge arm/elbow, 3 slide.
  // Colliders: 0 floor, 1 base_box, 2 arm/upper_geom, 3 the tip's sphere (marker has none).
  const struct {
    Node low;
    std::optional<Node> high;
  } cases[] = {
      {Node::link(0), std::nullopt},   {Node::link(1), Node::link(0)},  {Node::link(2), Node::link(0)},
      {Node::link(3), Node::link(1)},  {Node::link(4), Node::link(2)},  {Node::link(5), std::nullopt},
      {Node::joint(0), std::nullopt},  {Node::joint(1), std::nullopt}, {Node::joint(2), Node::joint(0)},
      {Node::joint(3), Node::joint(1)}, {Node::joint(4), std::nullopt}, {Node::geom(0), Node::geom(0)},
      {Node::geom(1), Node::geom(1)},  {Node::geom(2), Node::geom(3)},  {Node::geom(3), Node::geom(4)},
      {Node::geom(4), std::nullopt},
  };
  for (const auto& test : cases) EXPECT_EQ(high_level_node(apparent, test.low), test.high) << debug(test.low);
}

}  // namespace
}  // namespace tarvenapp::ui::scene_tree
