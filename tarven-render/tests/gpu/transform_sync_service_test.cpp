// A client's worlds mirrored by the real render service, headless on lavapipe: the
// visuals of each spawned scene follow that world's links, cameras and sizes.

#include <gtest/gtest.h>

#include "app_framework/transform/transform.hpp"
#include "support/models.hpp"
#include "support/service_probe.hpp"
#include "tarven_render/client/render_app.hpp"
#include "tarven_render/transform/world_poses.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"

namespace tarven_render::client {
namespace {

namespace af = app_framework;
using transform::PoseRecord;

// A hinged arm carrying a camera and a ball, and a world camera.
constexpr const char* kArmWithCamera = R"(<mujoco>
  <worldbody>
    <camera name="front" pos="0 -3 1"/>
    <body name="arm" pos="0 0 1">
      <joint name="hinge" type="hinge" axis="0 1 0"/>
      <geom name="rod" type="capsule" fromto="0 0 0 0 0 -0.5" size="0.05"/>
      <geom name="ball" type="sphere" pos="0 0 -0.5" size="0.1"/>
      <camera name="wrist" pos="0 0.2 -0.5"/>
    </body>
  </worldbody>
</mujoco>)";

/// What the service's scenes show, scene by scene: link and camera poses and geometry
/// scales, read from the visuals' transforms.
struct Shown {
  // Flat lists, one scene after another, so with n links per scene, link k of scene s is at s · n
  // + k. The scales are nested instead and read as scales[scene][geometry].
  std::vector<PoseRecord> links;
  std::vector<PoseRecord> cameras;
  std::vector<std::vector<Eigen::Vector3f>> scales;
};

// Position first, then the quaternion as x, y, z, w. The expected records must use the same order,
// since they are compared number by number.
PoseRecord pose_of(const af::transform::Transform& transform) {
  const Eigen::Vector3f& p = transform.translation;
  const Eigen::Quaternionf& q = transform.rotation;
  return {p.x(), p.y(), p.z(), q.x(), q.y(), q.z(), q.w()};
}

Shown shown(af::ecs::World& world) {
  Shown seen;
  for (const af::ecs::Entity scene : world.resource<tarvenapp::render::RenderWorld>().scenes) {
    const auto& visuals = *world.get<tarvenapp::scene::SceneVisualization>(scene);
    for (const af::ecs::Entity link : visuals.links) seen.links.push_back(pose_of(*world.get<af::transform::Transform>(link)));
    for (const af::ecs::Entity camera : visuals.cameras)
      seen.cameras.push_back(pose_of(*world.get<af::transform::Transform>(camera)));
    // The reference holds only until the next emplace_back may move the outer vector, so it is
    // taken anew for each scene.
    auto& scales = seen.scales.emplace_back();
    for (const af::ecs::Entity geometry : visuals.geometries)
      scales.push_back(world.get<af::transform::Transform>(geometry)->scale);
  }
  return seen;
}

// The size check comes first and returns on a mismatch, which keeps the indexing below in range.
// Quaternions are compared by component, so q and -q count as different although they are the same
// rotation.
void expect_near(const std::vector<PoseRecord>& got, const std::vector<PoseRecord>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i)
    for (std::size_t k = 0; k < 7; ++k) EXPECT_NEAR(got[i][k], want[i][k], 1e-6f) << what << " " << i << "[" << k << "]";
}

/// A client showing a 2-world batch of the arm, world 1 turned about its hinge.
struct BatchClient {
  BatchClient() : sim(test::sim_of(test::model_from_mjcf(kArmWithCamera), 2)) {
    // Only world 1 is turned, by 0.7 on its single hinge; world 0 keeps its starting pose. Forward
    // kinematics must follow, since it works out the link poses from the joint positions.
    const float turned[] = {0.7f};
    EXPECT_TRUE(sim.instances.instances[1].state.set_dof_pos(*sim.model, turned));
    sim.forward_kinematics();
    // Launches a clone because the simulation still needs its own model for the frames and viewers
    // built later.
    EXPECT_TRUE(app->launch({std::nullopt, sim.model->clone(), 2, {}}));
  }
  // Built anew from the simulation at each call, so changes made to a world's state after the
  // launch are included.
  transform::WorldsFrame frame(bool reset) const { return {*sim.model, test::world_states(sim), reset}; }

  tarvensim::TarvenSim sim;
  // Member initialisers run before the constructor's body, so the app is already started when the
  // body launches on it. Declared last, it is also destroyed first, while the simulation still
  // exists.
  std::unique_ptr<RenderApp> app = RenderApp::start(test::headless_options());
};

TEST(TransformSyncWithTheService, EachScenesLinkAndCameraVisualsTakeTheirWorldsPoses) {
  BatchClient client;
  const auto worlds = test::world_states(client.sim);
  const tarvensim_hl::model::SceneTreeViewer viewer(*client.sim.model);
  std::vector<PoseRecord> links;
  // Appends world after world, the same order in which the probe walks the scenes.
  for (const auto* world : worlds) transform::append_link_poses(viewer, *world, links);
  const std::vector<PoseRecord> cameras = transform::get_camera_poses(worlds);
  // If both worlds had equal poses, a service that mixed them up or showed one twice would still
  // pass.
  ASSERT_NE(links.front(), links.back()) << "the two worlds differ";

  // The frame is handed over with the probe, so the answer reflects these poses and not those from
  // the launch.
  const auto seen = test::ask_service<Shown>(*client.app, shown, client.frame(false));
  ASSERT_TRUE(seen);
  expect_near(seen->links, links, "link");
  expect_near(seen->cameras, cameras, "camera");
}

TEST(TransformSyncWithTheService, ASizeOverrideSentWithTheResetMarkScalesThatWorldsVisuals) {
  BatchClient client;
  const tarvensim_hl::model::SceneTreeViewer viewer(*client.sim.model);
  const auto ball = viewer.get_geom_by_name("ball");
  // A sphere's size is its radius in the first component, so the other two stay 0. Only world 0
  // gets the override.
  ASSERT_TRUE(ball.set_size_override(client.sim.instances.instances[0].state, {0.3f, 0, 0}));

  const auto unmarked = test::ask_service<Shown>(*client.app, shown, client.frame(false));
  ASSERT_TRUE(unmarked);
  EXPECT_EQ(unmarked->scales[0][ball.index], Eigen::Vector3f::Ones()) << "sizes travel only with the reset mark";

  // The override itself is unchanged since the last frame; the mark alone makes the difference.
  // The result is compared approximately because 0.3f / 0.1f need not be exactly 3.
  const auto marked = test::ask_service<Shown>(*client.app, shown, client.frame(true));
  ASSERT_TRUE(marked);
  // Radius 0.1 → 0.3 scales the ball by 3 on every axis; world 1 has no overrides.
  EXPECT_TRUE(marked->scales[0][ball.index].isApprox(Eigen::Vector3f::Constant(3)));
  // Exact equality is meant here: without an override the scale stays at one and no division
  // enters into it.
  for (const Eigen::Vector3f& scale : marked->scales[1]) EXPECT_EQ(scale, Eigen::Vector3f::Ones());
}

}  // namespace
}  // namespace tarven_render::client
