/*
 * Checks how poses and visibility pass from parent to child along ChildOf links. The pose test
 * runs through the app and its plugin, while the visibility test calls the propagation on a bare
 * world. Both spawn only local components and read the derived ones after propagation.
 */
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/transform/visibility.hpp"

namespace {

using namespace app_framework::ecs;
using namespace app_framework::app;
using namespace app_framework::transform;

// Compares by distance, since a quarter turn in float does not give exact zeros.
void expect_near(const Eigen::Vector3f& actual, const Eigen::Vector3f& expected) {
  EXPECT_LT((actual - expected).norm(), 1e-6f) << actual.transpose() << " vs " << expected.transpose();
}

TEST(TransformPropagation, AThreeLevelChainMatchesHandComputedPoses) {
  App app;
  app.add_plugins(TransformPlugin{});
  World& world = app.world();
  // Root: at (1,0,0), turned 90° about z. Child: 1 along the root's x, scaled by 2.
  // Grandchild: 1 along the child's y.
  Transform root_pose = Transform::from_xyz(1, 0, 0);
  root_pose.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitZ()));
  const Entity root = world.spawn(root_pose);
  Transform child_pose = Transform::from_xyz(1, 0, 0);
  // The scale does not move the child itself, only what lies below it: the grandchild's offset of
  // 1 counts as 2.
  child_pose.scale = Eigen::Vector3f::Constant(2);
  const Entity child = world.spawn(child_pose, ChildOf{root});
  const Entity grandchild = world.spawn(Transform::from_xyz(0, 1, 0), ChildOf{child});
  app.update();
  // child:      (1,0,0) + R·(1,0,0) = (1,0,0) + (0,1,0) = (1,1,0)
  // grandchild: (1,0,0) + R·((1,0,0) + 2·(0,1,0)) = (1,0,0) + R·(1,2,0) = (1,0,0) + (-2,1,0) = (-1,1,0)
  expect_near(world.get<GlobalTransform>(root)->translation(), {1, 0, 0});
  expect_near(world.get<GlobalTransform>(child)->translation(), {1, 1, 0});
  expect_near(world.get<GlobalTransform>(grandchild)->translation(), {-1, 1, 0});
  // The tick is copied before the second update. If propagation wrote equal poses again, the tick
  // would move and change queries would report entities that stood still.
  const Tick stamped = world.storage<GlobalTransform>()->ticks(grandchild)->changed;
  app.update();
  EXPECT_EQ(world.storage<GlobalTransform>()->ticks(grandchild)->changed, stamped) << "unchanged pose, no change";
}

TEST(VisibilityPropagation, HiddenHidesTheSubtreeAndVisibleOverrides) {
  World world;
  const Entity root = world.spawn(Visibility{Visibility::Mode::Hidden});
  const Entity inherits = world.spawn(Visibility{}, ChildOf{root});
  const Entity shown = world.spawn(Visibility{Visibility::Mode::Visible}, ChildOf{root});
  const Entity below_shown = world.spawn(Visibility{}, ChildOf{shown});
  const Entity other_root = world.spawn(Visibility{});
  // Entities that inherit follow their direct parent, so below_shown is visible through shown
  // although the root is hidden. With no parent to follow, other_root counts as visible.
  propagate_visibility(world);
  EXPECT_FALSE(world.get<InheritedVisibility>(root)->visible);
  EXPECT_FALSE(world.get<InheritedVisibility>(inherits)->visible);
  EXPECT_TRUE(world.get<InheritedVisibility>(shown)->visible);
  EXPECT_TRUE(world.get<InheritedVisibility>(below_shown)->visible);
  EXPECT_TRUE(world.get<InheritedVisibility>(other_root)->visible);
}

}  // namespace
