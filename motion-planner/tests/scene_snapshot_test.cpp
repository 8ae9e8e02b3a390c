#include <gtest/gtest.h>

#include "support/arm7_scene.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"

namespace {

using motion_planner::context::PlanContext;
using motion_planner::scene_snapshot::PlanningSceneSnapshot;
using tarvensim_core::data::kinematics::GlobalTransforms;

// Each test runs in its own process: this one takes the process's first snapshots.
TEST(PlanningSceneSnapshot, UidsAreConsecutiveFromOne) {
  tarvensim_ik_testing::Arm7World arm("arm7_scene.xml");
  const PlanningSceneSnapshot first = PlanningSceneSnapshot::from_data(arm.model, arm.state);
  const PlanningSceneSnapshot second = PlanningSceneSnapshot::from_data(arm.model, arm.state);
  EXPECT_EQ(first.uid, 1u);
  EXPECT_EQ(second.uid, 2u);
}

TEST(PlanningSceneSnapshot, CopiesPositionsAndMocapPoses) {
  tarvensim_ik_testing::Arm7World arm("arm7_scene.xml");
  const auto& scene = arm.viewer.scene();
  std::vector<float> positions = PlanningSceneSnapshot::from_data(arm.model, arm.state).dof_positions;
  positions[arm.chain.dof_pos_indices[1]] = 0.75f;
  arm.pose(positions);
  // The world's mocap transform moved away from the stored pose.
  auto& globals = *arm.state.try_get_mut<GlobalTransforms>();
  globals.transforms[scene.links.size()].translation = Eigen::Vector3f(1.0f, 2.0f, 3.0f);

  const PlanningSceneSnapshot moved = PlanningSceneSnapshot::from_data(arm.model, arm.state);
  EXPECT_EQ(moved.dof_positions, positions);
  ASSERT_EQ(moved.mocap_poses.size(), 1u);
  EXPECT_EQ(moved.mocap_poses[0].translation, Eigen::Vector3f(1.0f, 2.0f, 3.0f));

  // Without global transforms the scene's stored pose is taken.
  arm.state.remove<GlobalTransforms>();
  const PlanningSceneSnapshot stored = PlanningSceneSnapshot::from_data(arm.model, arm.state);
  EXPECT_TRUE(stored.mocap_poses[0].translation.isApprox(Eigen::Vector3f(-0.5f, 0.0f, 0.8f)));
  EXPECT_EQ(stored.mocap_poses[0].translation, scene.mocaps[0].pose.translation);

  const auto context = PlanContext::create(arm.ref(), stored).value();
  const std::vector<float> start = context.start_dof_pos();
  EXPECT_EQ(start, (std::vector<float>{0.0f, 0.75f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST(PlanningSceneSnapshot, SceneWithoutMocapBodiesHasNoPoses) {
  tarvensim_ik_testing::Arm7World arm;
  EXPECT_TRUE(PlanningSceneSnapshot::from_data(arm.model, arm.state).mocap_poses.empty());
}

TEST(PlanningSceneSnapshot, MissingWorldDataFaults) {
  tarvensim_ik_testing::Arm7World arm;
  arm.state.remove<tarvensim_core::data::kinematics::DofKinematics>();
  try {
    PlanningSceneSnapshot::from_data(arm.model, arm.state);
    ADD_FAILURE();
  } catch (const tarven_utils::Fault& f) {
    EXPECT_EQ(f.message(), "Data not found: \"tarvensim_core::data::kinematics::DofKinematics\"");
  }
}

}  // namespace
