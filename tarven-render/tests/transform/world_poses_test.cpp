// Link and camera poses of client worlds as the service's visuals take them.

#include <cmath>

#include <gtest/gtest.h>

#include "support/models.hpp"
#include "tarven_render/transform/world_poses.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"

namespace tarven_render::transform {
namespace {

// Two free bodies: one turned 90° about z, one turned 180° about x (MJCF quaternions
// are w first), and a world camera.
constexpr const char* kTurnedBodies = R"(<mujoco>
  <worldbody>
    <camera name="front" pos="0 -3 1"/>
    <body name="turned" pos="1 2 3" quat="0.70710678 0 0 0.70710678">
      <freejoint/>
      <geom type="sphere" size="0.1"/>
    </body>
    <body name="flipped" pos="0 0 1" quat="0 1 0 0">
      <freejoint/>
      <geom type="box" size="1 2 4"/>
    </body>
  </worldbody>
</mujoco>)";

void expect_near(const PoseRecord& got, const PoseRecord& want) {
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6f) << "component " << i;
}

TEST(LinkPoses, AreTheWorldPlacementsOfEveryLinkOfEveryWorldWorldMajor) {
  const tarvensim::TarvenSim sim = test::sim_of(test::model_from_mjcf(kTurnedBodies), 2);
  const tarvensim_hl::model::SceneTreeViewer viewer(*sim.model);
  std::vector<PoseRecord> poses;
  for (const auto* world : test::world_states(sim)) append_link_poses(viewer, *world, poses);
  ASSERT_EQ(poses.size(), 4u);
  const float half_root = std::sqrt(0.5f);
  // 90° about z: q = (0, 0, sin 45°, cos 45°); the positive-trace branch.
  const PoseRecord turned{1, 2, 3, 0, 0, half_root, half_root};
  // 180° about x: E = diag(1, −1, −1) has trace −1; the R00 branch gives S = 4 and
  // q(E) = (S/4, 0, 0, 0), whose conjugate is (−1, 0, 0, 0).
  const PoseRecord flipped{0, 0, 1, -1, 0, 0, 0};
  for (std::size_t world = 0; world < 2; ++world) {
    expect_near(poses[2 * world], turned);
    expect_near(poses[2 * world + 1], flipped);
  }
}

TEST(CameraPoses, PutThePositionBeforeTheRotationForEveryWorld) {
  const tarvensim::TarvenSim sim = test::sim_of(test::model_from_mjcf(kTurnedBodies), 2);
  const auto worlds = test::world_states(sim);
  const std::vector<PoseRecord> poses = get_camera_poses(worlds);
  ASSERT_EQ(poses.size(), 2u);
  const tarvensim_hl::model::Pose& stored = worlds[1]->get<tarvensim::plugins::camera::CameraData>().poses.at(0);
  const Eigen::Quaternionf& q = stored.rotation;
  EXPECT_EQ(poses[1], (PoseRecord{0, -3, 1, q.x(), q.y(), q.z(), q.w()}));
  EXPECT_EQ(poses[0], poses[1]);
}

}  // namespace
}  // namespace tarven_render::transform
