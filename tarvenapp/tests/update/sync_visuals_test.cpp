// Link and camera poses of the simulated worlds onto their visual entities.

#include <gtest/gtest.h>

#include <string>

#include "support/sim_app.hpp"
#include "support/sim_models.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/update/sync_visuals.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"
#include "velkora_editor/editor/editor.hpp"

namespace tarvenapp_test {
namespace {

using tarvensim_hl::model::Pose;

// Runs the visual sync over simulated worlds and compares the resulting entity transforms with the
// poses in the simulation state. The first tests go through SimApp, which spawns scenes and runs
// whole frames; the later ones build Entities and hand made-up poses straight to the sync
// functions. Both kinds end in expect_placed, which also demands a scale of 2, so a sync that
// replaced the whole transform instead of its translation and rotation would fail. Expected faults
// are turned into text by fault_of and compared by message.
Pose pose_at(float x) {
  Pose pose;
  pose.position = {x, 2.0f * x, 3.0f * x};
  pose.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(x, Eigen::Vector3f::UnitZ()));
  return pose;
}

// The tolerance is relative to the norms, so a position at the origin matches only an exact zero.
// Quaternions are compared by coefficients: q and −q count as different although they turn alike.
void expect_placed(const af::transform::Transform& transform, const Pose& pose) {
  EXPECT_TRUE(transform.translation.isApprox(pose.position, 1e-6f));
  EXPECT_TRUE(transform.rotation.isApprox(pose.rotation, 1e-6f));
  EXPECT_EQ(transform.scale, Eigen::Vector3f::Constant(2.0f)) << "the scale stays";
}

// Only a Fault becomes text; another exception type passes through and fails the test. A call that
// returns normally yields "no fault", which then shows up in the failed comparison.
std::string fault_of(auto call) {
  try {
    call();
  } catch (const tarven_utils::Fault& fault) {
    return fault.message();
  }
  return "no fault";
}

TEST(SyncVisuals, EveryFrameMovesEachSyncedWorldsLinksAndCamerasToItsInstance) {
  SimApp app(sim_of(arm_model(), 2));
  // Only instance 1 gets a bent elbow. With equal worlds, a sync that read the wrong instance
  // would go unnoticed.
  app.instance(1).state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>()->dof_pos[4] = 0.5f;  // elbow
  const af::ecs::Entity first = app.spawn_scene(0, 1);
  const af::ecs::Entity second = app.spawn_scene(1, 1);
  app.app.insert_resource(velkora_editor::editor::Editor{});  // editing: poses change only by kinematics
  // Has to follow the dof_pos write and precede the frame: it carries the new angle into the link
  // poses the frame copies.
  app.sim().forward_kinematics();
  app.frames(1);
  const tarvensim_hl::model::SceneTreeViewer view(*app.sim().model);
  for (const auto& [scene, world] : {std::pair{first, 0u}, std::pair{second, 1u}}) {
    const auto& visuals = app.visuals(scene);
    for (std::size_t link = 0; link < visuals.links.size(); ++link)
      expect_placed(app.transform(visuals.links[link]), view.link(link).get_pose(app.instance(world).state));
    expect_placed(app.transform(visuals.cameras[0]),
                  app.instance(world).state.get<tarvensim::plugins::camera::CameraData>().poses[0]);
  }
  // The forearms of the two scenes must differ, which proves that the loop above compared two
  // distinct worlds and not the same poses twice.
  const auto& forearm = app.visuals(second).links[view.get_link_by_name("forearm").index];
  EXPECT_FALSE(app.transform(forearm).rotation.isApprox(
      app.transform(app.visuals(first).links[view.get_link_by_name("forearm").index]).rotation, 1e-3f));
}

TEST(SyncVisuals, AWorldWithoutTheSyncMarkIsNeverTouched) {
  SimApp app(sim_of(arm_model()));
  // The last argument leaves the sync mark off; translations still at zero after three frames show
  // that none was written.
  const af::ecs::Entity scene = app.spawn_scene(0, 1, false);
  app.frames(3);
  for (const af::ecs::Entity link : app.visuals(scene).links)
    EXPECT_EQ(app.transform(link).translation, Eigen::Vector3f::Zero());
}

// A world spawned without cameras keeps none of the camera entities the simulator has
// poses for: its links follow frame after frame and nothing faults.
TEST(SyncVisuals, AWorldWithoutCameraEntitiesStillSyncsItsLinks) {
  SimApp app(sim_of(arm_model()));
  // Precondition of the case: the state does hold one camera pose, so there is a pose with no
  // entity to receive it.
  ASSERT_EQ(app.instance().state.get<tarvensim::plugins::camera::CameraData>().poses.size(), 1u);
  const af::ecs::Entity scene = app.spawn_scene(0, 0);
  // A joint speed keeps the arm moving, so each frame has a new pose to follow; an arm at rest
  // could pass on its first frame's sync alone.
  app.instance().state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>()->dof_vel[0] = 1.0f;
  const tarvensim_hl::model::SceneTreeViewer view(*app.sim().model);
  const std::uint64_t forearm = view.get_link_by_name("forearm").index;
  for (int frame = 0; frame < 50; ++frame) {
    ASSERT_NO_THROW(app.frames(1)) << frame;
    expect_placed(app.transform(app.visuals(scene).links[forearm]), view.link(forearm).get_pose(app.instance().state));
  }
}

TEST(SyncVisuals, AnInstanceIndexPastTheInstancesFaults) {
  SimApp app(sim_of(arm_model()));
  // One instance makes 0 the only valid index, so 1 is the smallest that faults.
  app.spawn_scene(1, 0);
  EXPECT_EQ(fault_of([&] { app.frames(1); }), "index out of bounds: the len is 1 but the index is 1");
}

TEST(SyncVisuals, WithoutAModelNothingIsSynced) {
  SimApp app(tarvensim::TarvenSim{});
  // Index 3 would fault as in the test above if it were looked up, so the sync has to stop at the
  // absent model first.
  app.app.world().spawn(tarvenapp::scene::SceneVisualization{}, tarvenapp::scene::SyncSceneVisualFromPhysics{3});
  EXPECT_NO_THROW(app.frames(2));
}

struct Entities {
  af::app::App app;
  std::vector<af::ecs::Entity> with_transform;

  explicit Entities(int count) {
    for (int i = 0; i < count; ++i) {
      af::transform::Transform t;
      // Set to the value expect_placed looks for, which lets it tell a kept scale from an
      // overwritten one.
      t.scale = Eigen::Vector3f::Constant(2.0f);
      with_transform.push_back(app.world().spawn(t));
    }
  }
  const af::transform::Transform& at(int i) { return *app.world().get<af::transform::Transform>(with_transform[i]); }
  tarvenapp::update::Transforms transforms() {
    return af::ecs::query<af::ecs::Mut<af::transform::Transform>>(app.world());
  }
};

TEST(SyncLinkVisuals, StopsAtTheShorterOfEntitiesAndPoses) {
  // With 3 entities and 2 poses, entities 0 and 1 move and entity 2 stays at zero; with 2 and 3,
  // the last pose goes unused.
  for (const auto& [entities, poses] : {std::pair{3, 2}, std::pair{2, 3}}) {
    Entities e(entities);
    std::vector<Pose> given;
    // Starts at 0.1 and not at 0, so no given pose has the zero translation of an untouched
    // entity.
    for (int i = 0; i < poses; ++i) given.push_back(pose_at(0.1f * (i + 1)));
    tarvenapp::update::sync_link_visuals(e.with_transform, e.transforms(), given);
    for (int i = 0; i < std::min(entities, poses); ++i) expect_placed(e.at(i), given[i]);
    if (entities > poses) {
      EXPECT_EQ(e.at(2).translation, Eigen::Vector3f::Zero());
    }
  }
}

TEST(SyncLinkVisuals, ALinkEntityWithoutATransformFaults) {
  Entities e(1);
  // The entity is alive but has no Transform, and for a link that is a fault, unlike the missing
  // camera below, which is only logged.
  const af::ecs::Entity bare = e.app.world().spawn_empty();
  const std::vector<af::ecs::Entity> links{e.with_transform[0], bare};
  EXPECT_EQ(fault_of([&] {
              tarvenapp::update::sync_link_visuals(links, e.transforms(), std::vector{pose_at(1), pose_at(2)});
            }),
            "invalid entity");
}

TEST(SyncCameraPoseToVisual, ADespawnedCameraIsReportedAndTheOthersMove) {
  Entities e(3);
  // The middle camera goes, so a sync that closed the gap would give entity 2 the pose of index 1
  // and fail the last check.
  e.app.world().despawn(e.with_transform[1]);
  const std::vector<Pose> poses{pose_at(1), pose_at(2), pose_at(3)};
  tarven_log_testing::LogCapture log;
  for (int frame = 0; frame < 2; ++frame)
    tarvenapp::update::sync_camera_pose_to_visual(e.with_transform, e.transforms(), poses);
  const std::string warning = "tarvenapp::update|warning|Camera entity " + af::ecs::to_string(e.with_transform[1]) + " not found\n";
  // Two calls give two warnings: the report is repeated at every sync, not made once per entity.
  EXPECT_EQ(log.text(), warning + warning);
  expect_placed(e.at(0), poses[0]);
  expect_placed(e.at(2), poses[2]);
}

}  // namespace
}  // namespace tarvenapp_test
