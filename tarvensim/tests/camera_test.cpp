// Scene cameras: compiled records, initial poses and tracking after kinematics.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "plugin_worlds.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"
#include "tarvensim/plugins/camera/update_cameras_stage.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_hl/model/initial_state.hpp"

namespace camera_test {

namespace {

using namespace plugin_worlds;
namespace cam = tarvensim::plugins::camera;
using cam::PositionTrack;
using cam::RotationTrack;
using tarvensim_hl::model::Pose;
namespace visuals = vsd::visuals;

// Half a radian about X. Being neither the identity nor a turn about the table's axis, it shows up
// when a camera loses its own rotation or takes over the wrong one.
const Eigen::Quaternionf kTilt(Eigen::AngleAxisf(0.5f, Eigen::Vector3f::UnitX()));

// A camera with the tilted orientation and the given tracking modes. Speeds, target and resolution
// keep their defaults unless a test sets them afterwards.
visuals::Camera camera(const std::string& name, Eigen::Vector3f position, PositionTrack p, RotationTrack r) {
  visuals::Camera c;
  c.name = name;
  c.position = position;
  c.orientation = kTilt;
  c.position_track = p;
  c.rotation_track = r;
  return c;
}

/// A turntable: a link "table" on a vertical hinge at (0, 0, 1), its mass on the
/// axis so that gravity does not turn it.
vsd::World turntable(std::vector<visuals::Camera> cameras = {}, float timestep = 0.01f) {
  vsd::World world;
  world.simulate_option.timestep = timestep;
  Link table;
  table.name = "table";
  table.joints = {hinge("spin", Eigen::Vector3f::UnitZ())};
  table.inertial.mass = 1.0f;
  table.inertial.pos = Eigen::Vector3f::Zero();
  table.inertial.diag_inertia = Eigen::Vector3f::Constant(0.1f);
  table.cameras = std::move(cameras);
  Link base;
  base.name = "base";
  // The table has no offset of its own, so its origin is also at (0, 0, 1), which the expected
  // positions below build on.
  base.local_translation = Eigen::Vector3f(0, 0, 1);
  base.children = {std::move(table)};
  vsd::multibody::body::Body body;
  body.link = std::move(base);
  world.hierarchy.bodies = {std::move(body)};
  return world;
}

// The poses are in the order of the compiled camera records. The reference points into the state,
// so it must not outlive it.
const std::vector<Pose>& poses(const InstanceState& state) { return state.get<cam::CameraData>().poses; }

// Eigen's angular distance is the same for q and −q, so the sign of a quaternion does not affect
// the comparisons.
float angle_between(const Eigen::Quaternionf& a, const Eigen::Quaternionf& b) { return a.angularDistance(b); }

TEST(Cameras, SceneWithoutCamerasHasEmptyModulesAndNoStage) {
  const Model model = compiled(turntable());
  // The lookup still returns a model here, only with an empty list; a null pointer is kept for
  // models compiled without the camera step, as the next test shows.
  const cam::CameraModel* cameras = cam::cameras(model);
  ASSERT_NE(cameras, nullptr);
  EXPECT_TRUE(cameras->cameras.empty());
  EXPECT_TRUE(model.store().get<cam::LowTrackModel>().tracks.empty());
  const auto& pipelines = model.store().get<tarvensim_hl::pipeline::Pipelines>();
  // Both graphs are checked because poses are updated by a full step as well as by forward
  // kinematics alone.
  EXPECT_FALSE(has_stage<cam::UpdateCamerasStage>(pipelines.step_graph));
  EXPECT_FALSE(has_stage<cam::UpdateCamerasStage>(pipelines.forward_kinematics_graph));
}

TEST(Cameras, ModelWithoutTheCameraStepHasNoCameras) {
  const Model model = Model::default_model();
  EXPECT_EQ(cam::cameras(model), nullptr);
}

TEST(Cameras, RecordsCopyTheSceneAndResolveTheTrackTarget) {
  visuals::Camera on_table = camera("eye", {1, 0, 0.5f}, PositionTrack::FixedLocal, RotationTrack::LookAtLink);
  on_table.track_target = "base";
  on_table.fovy = 60.0f;
  on_table.resolution_x = 640;
  on_table.resolution_y = 480;
  on_table.track_position_speed = 3.0f;
  visuals::Camera overhead = camera("top", {0, 0, 5}, PositionTrack::Free, RotationTrack::LookAtLink);
  // A target name that matches no link does not refuse the scene; the record is left without a
  // target link.
  overhead.track_target = "nobody";
  vsd::World world = turntable({on_table});
  // The scene's own cameras are recorded before those on links, so "top" gets index 0 and "eye"
  // index 1, although "eye" was made first.
  world.hierarchy.cameras = {overhead};
  world.free_camera.fovy = 50.0f;
  world.free_camera.orthographic = true;
  world.free_camera.azimuth = 10.0f;
  world.free_camera.elevation = -20.0f;
  const Model model = compiled(std::move(world));
  const cam::CameraModel& cameras = *cam::cameras(model);
  ASSERT_EQ(cameras.cameras.size(), 2u);
  const cam::Camera& top = cameras.cameras[0];
  EXPECT_EQ(top.link, std::nullopt);
  EXPECT_EQ(top.track_target_link, std::nullopt);
  // No resolution was set on "top", which the record reports by a flag, whereas "eye" carries the
  // 640 by 480 given above.
  EXPECT_FALSE(top.has_resolution);
  const cam::Camera& eye = cameras.cameras[1];
  // Links are numbered from the parent down: "base" is 0 and "table" is 1. The camera rides on
  // link 1 and looks at link 0.
  EXPECT_EQ(eye.link, std::optional<std::uint64_t>(1));
  EXPECT_EQ(eye.track_target_link, std::optional<std::uint64_t>(0));
  EXPECT_TRUE(eye.has_resolution);
  EXPECT_EQ(eye.resolution_x, 640u);
  EXPECT_EQ(eye.fovy, 60.0f);
  EXPECT_EQ(eye.track_position_speed, 3.0f);
  EXPECT_EQ(eye.position_track, PositionTrack::FixedLocal);
  EXPECT_EQ(eye.render_target, 0u);
  EXPECT_EQ(cameras.name_index.at("eye"), 1u);
  // The free camera of the scene becomes the system camera. It hangs on no link and is not counted
  // among the two records above.
  EXPECT_EQ(cameras.system_camera.fovy, 50.0f);
  EXPECT_TRUE(cameras.system_camera.orthographic);
  EXPECT_EQ(cameras.system_camera.link, std::nullopt);
  EXPECT_EQ(cameras.azimuth, 10.0f);
  EXPECT_EQ(cameras.elevation, -20.0f);
  const auto& pipelines = model.store().get<tarvensim_hl::pipeline::Pipelines>();
  EXPECT_TRUE(has_stage<cam::UpdateCamerasStage>(pipelines.step_graph));
  EXPECT_TRUE(has_stage<cam::UpdateCamerasStage>(pipelines.forward_kinematics_graph));
}

TEST(Cameras, TwoCamerasOfOneNameRefuseTheScene) {
  // One "eye" sits on a link and the other in the scene itself, so names must be unique across
  // both places and not just within one.
  vsd::World world = turntable({camera("eye", {1, 0, 0}, PositionTrack::Free, RotationTrack::Free)});
  world.hierarchy.cameras = {camera("eye", {0, 0, 3}, PositionTrack::Free, RotationTrack::Free)};
  auto model = compile(std::move(world));
  ASSERT_FALSE(model);
  EXPECT_EQ(model.error().message(), "Camera name 'eye' is not unique");
}

TEST(Cameras, InitialPosesPlaceLinkCamerasByTheirLink) {
  vsd::World world = turntable({camera("eye", {1, 0, 0.5f}, PositionTrack::Free, RotationTrack::Free)});
  world.hierarchy.cameras = {camera("top", {0, 0, 5}, PositionTrack::Free, RotationTrack::Free)};
  const Model model = compiled(std::move(world));
  // No kinematics or step runs in this test: the poses have to be right as soon as the state is
  // made.
  const InstanceState state = tarvensim_hl::model::make_data(model);
  ASSERT_EQ(poses(state).size(), 2u);
  EXPECT_TRUE(poses(state)[0].position.isApprox(Eigen::Vector3f(0, 0, 5)));
  // The height is the table's 1 plus the camera's own 0.5. The table is at angle zero, so the
  // offset along X is not turned.
  EXPECT_TRUE(poses(state)[1].position.isApprox(Eigen::Vector3f(1, 0, 1.5f)));
  EXPECT_LT(angle_between(poses(state)[1].rotation, kTilt), 1e-5f);
}

TEST(Cameras, CameraOnAMergedLinkRidesOnTheCarryingBody) {
  // "base" has no joint, so it is merged into the world with its offset (0, 0, 1):
  // the camera's placement on the world body includes that offset.
  vsd::World world = turntable();
  world.hierarchy.bodies[0].link.cameras = {
      camera("mast", {1, 0, 0}, PositionTrack::FixedLocal, RotationTrack::FixedLocal)};
  const Model model = compiled(std::move(world));
  const auto& track = model.store().get<cam::LowTrackModel>().tracks.at(0);
  EXPECT_EQ(track.body, carrying(model, "base"));
  EXPECT_TRUE(track.local.position.isApprox(Eigen::Vector3f(1, 0, 1)));
  InstanceState state = tarvensim_hl::model::make_data(model);
  tarvensim::simulator::forward_kinematic(model, state);
  // The world body does not move, so the camera's world pose equals its placement on that body.
  EXPECT_LT((poses(state)[0].position - Eigen::Vector3f(1, 0, 1)).norm(), 1e-6f);
  EXPECT_LT(angle_between(poses(state)[0].rotation, kTilt), 1e-5f);
}

TEST(Cameras, FixedCamerasFollowASpinningLink) {
  // The table spins at 2 rad/s for a simulated second; after every step a
  // FixedLocal camera keeps its offset in the table's frame and a FixedWorld
  // camera keeps its world offset from the table's origin.
  struct Case {
    PositionTrack position;
    RotationTrack rotation;
  };
  const Case cases[] = {{PositionTrack::FixedLocal, RotationTrack::FixedLocal},
                        {PositionTrack::FixedWorld, RotationTrack::FixedWorld},
                        {PositionTrack::FixedLocal, RotationTrack::Free}};
  // One unit off the axis, so the modes part clearly: after 2 rad a FixedLocal camera is 2 ·
  // sin(1) ≈ 1.68 from where it started, while a FixedWorld camera has not moved.
  const Eigen::Vector3f local(1, 0, 0.5f);
  for (const Case& c : cases) {
    // Prints the case as one number, the position mode times ten plus the rotation mode.
    SCOPED_TRACE(static_cast<int>(c.position) * 10 + static_cast<int>(c.rotation));
    const Model model = compiled(turntable({camera("eye", local, c.position, c.rotation)}));
    InstanceState state = tarvensim_hl::model::make_data(model);
    const std::uint64_t dof = dof_of(model, "spin");
    // The speed is written straight into the state. With the mass on the axis gravity exerts no
    // torque, so the table keeps turning at about this rate.
    dofs(state).dof_vel[dof] = 2.0f;
    for (int i = 0; i < 100; ++i) {
      tarvensim::simulator::step(model, state);
      // The expected pose is taken from the body frame of the same state. A FixedLocal camera
      // lagging one step behind would be off by about 2 · 0.01 · 1 = 0.02, far above the
      // tolerance.
      const auto [rotation, origin] = body_frame(state, carrying(model, "table"));
      const Eigen::Quaternionf link_rotation(rotation);
      const Pose& pose = poses(state)[0];
      if (c.position == PositionTrack::FixedLocal) {
        ASSERT_LT((pose.position - (origin + rotation * local)).norm(), 1e-5f) << "step " << i;
      } else {
        ASSERT_LT((pose.position - (origin + local)).norm(), 1e-5f) << "step " << i;
      }
      if (c.rotation == RotationTrack::FixedLocal) {
        ASSERT_LT(angle_between(pose.rotation, link_rotation * kTilt), 1e-4f) << "step " << i;
      } else {
        // FixedWorld keeps the local rotation; Free keeps the initial one, the same here.
        ASSERT_LT(angle_between(pose.rotation, kTilt), 1e-4f) << "step " << i;
      }
    }
    // A hundred steps of 0.01 s at 2 rad/s make 2 rad. This makes sure that the table did turn,
    // without which the checks above would prove little.
    EXPECT_NEAR(dofs(state).dof_pos[dof], 2.0f, 0.05f);
  }
}

TEST(Cameras, SmoothedCameraMovesAFixedShareOfTheWayEachStep) {
  // Position speed 2 and rotation speed 5 at a 0.01 s step: each run moves the
  // camera 2 % of the way to its target position and turns it 5 % of the way.
  visuals::Camera c = camera("eye", {0, 0, 3}, PositionTrack::FixedWorld, RotationTrack::FixedWorld);
  // With the identity as the target rotation, the angle still to go is the distance from the
  // identity.
  c.orientation = Eigen::Quaternionf::Identity();
  c.track_position_speed = 2.0f;
  c.track_rotation_speed = 5.0f;
  vsd::World world = turntable();
  world.hierarchy.cameras = {c};
  const Model model = compiled(std::move(world));
  InstanceState state = tarvensim_hl::model::make_data(model);
  const Eigen::Vector3f desired(0, 0, 3);
  const Eigen::Vector3f start(2, 0, 3);
  const float start_angle = 1.0f;
  // This reference is held across all the steps below, which works only while the camera stage
  // updates the poses in place and does not replace the vector.
  Pose& pose = state.try_get_mut<cam::CameraData>()->poses.at(0);
  // Moves the camera 2 away along X and turns it by 1 rad, so that there is a way to cover.
  // Without this it would start on its target.
  pose = {Eigen::Quaternionf(Eigen::AngleAxisf(start_angle, Eigen::Vector3f::UnitZ())), start};
  tarvensim::simulator::forward_kinematic(model, state);
  // After one run the X coordinate is 0.98 · 2 = 1.96.
  EXPECT_LT((pose.position - (0.02f * desired + 0.98f * start)).norm(), 1e-6f);
  EXPECT_NEAR(angle_between(pose.rotation, Eigen::Quaternionf::Identity()), 0.95f * start_angle, 1e-5f);
  // Starts at 1 because the forward kinematics above was the first of the 50 runs.
  for (int i = 1; i < 50; ++i) tarvensim::simulator::step(model, state);
  // The distance shrinks by the same factor each time: 2 · 0.98^50 ≈ 0.73 is left of the way, and
  // 0.95^50 ≈ 0.077 rad of the turn.
  EXPECT_NEAR((pose.position - desired).norm(), 2.0f * std::pow(0.98f, 50.0f), 1e-4f);
  EXPECT_NEAR(angle_between(pose.rotation, Eigen::Quaternionf::Identity()), start_angle * std::pow(0.95f, 50.0f),
              1e-4f);
}

TEST(Cameras, LookAtCameraPointsAtItsTargetLink) {
  // The camera sits at (3, 0, 2) in the world; the target is the table's origin
  // (0, 0, 1). A camera whose target names no link keeps its rotation.
  visuals::Camera watcher = camera("watcher", {3, 0, 2}, PositionTrack::FixedWorld, RotationTrack::LookAtLink);
  watcher.track_target = "table";
  visuals::Camera lost = camera("lost", {3, 0, 2}, PositionTrack::FixedWorld, RotationTrack::LookAtLink);
  lost.track_target = "nobody";
  vsd::World world = turntable();
  world.hierarchy.cameras = {watcher, lost};
  const Model model = compiled(std::move(world));
  InstanceState state = tarvensim_hl::model::make_data(model);
  tarvensim::simulator::forward_kinematic(model, state);
  const Pose& looking = poses(state)[0];
  // A camera looks along its own −Z axis, so this is the viewing direction in the world. It should
  // be (−3, 0, −1) divided by √10.
  const Eigen::Vector3f view = looking.rotation * Eigen::Vector3f(0, 0, -1);
  EXPECT_LT((view - (Eigen::Vector3f(0, 0, 1) - Eigen::Vector3f(3, 0, 2)).normalized()).norm(), 1e-5f);
  // The viewing direction leaves the roll open. A level X axis fixes it up to half a turn, and a Y
  // axis pointing upward rules out the upside-down camera.
  EXPECT_NEAR((looking.rotation * Eigen::Vector3f::UnitX()).z(), 0.0f, 1e-6f);
  EXPECT_GT((looking.rotation * Eigen::Vector3f::UnitY()).z(), 0.0f);
  EXPECT_LT(angle_between(poses(state)[1].rotation, kTilt), 1e-6f);
}

TEST(Cameras, SmoothedLookAtCameraSwingsAroundItsTarget) {
  // Desired position (3, 0, 1), current (0, 3, 1), both 3 from the target (0, 0, 1);
  // α = 0.01 · 50 = 0.5 moves the camera half-way along the arc, not the chord.
  visuals::Camera orbit = camera("orbit", {3, 0, 1}, PositionTrack::FixedWorld, RotationTrack::LookAtLink);
  orbit.track_target = "table";
  orbit.track_position_speed = 50.0f;
  vsd::World world = turntable();
  world.hierarchy.cameras = {orbit};
  const Model model = compiled(std::move(world));
  InstanceState state = tarvensim_hl::model::make_data(model);
  // Only the position is displaced; the rotation keeps its initial value.
  state.try_get_mut<cam::CameraData>()->poses.at(0).position = Eigen::Vector3f(0, 3, 1);
  tarvensim::simulator::forward_kinematic(model, state);
  // Half-way along the arc both offsets are 3 · √0.5 ≈ 2.12, still 3 from the target. The middle
  // of the chord would be at 1.5 and 1.5.
  const float side = 3.0f * std::sqrt(0.5f);
  EXPECT_LT((poses(state)[0].position - Eigen::Vector3f(side, side, 1)).norm(), 1e-4f);
}

TEST(CameraMath, LookAtIsUndefinedAtTheTargetAndStraightAboveIt) {
  // At the target itself there is no direction to look in. Straight above or below it the
  // direction exists but is vertical, which leaves the level X axis undetermined; an offset of 0.1
  // is enough to settle it.
  EXPECT_EQ(cam::look_at_rotation({1, 2, 3}, {1, 2, 3}), std::nullopt);
  EXPECT_EQ(cam::look_at_rotation({0, 0, 5}, {0, 0, 1}), std::nullopt);
  EXPECT_EQ(cam::look_at_rotation({0, 0, -5}, {0, 0, 1}), std::nullopt);
  EXPECT_NE(cam::look_at_rotation({0.1f, 0, 5}, {0, 0, 1}), std::nullopt);
}

TEST(CameraMath, ArcInterpolationCirclesTheTarget) {
  const Eigen::Vector3f target(1, 1, 0);
  // The current point is 4 from the target and the desired one 2, a quarter turn apart, so that
  // changes of distance and of angle can be told apart.
  const Eigen::Vector3f current = target + Eigen::Vector3f(4, 0, 0);
  const Eigen::Vector3f desired = target + Eigen::Vector3f(0, 2, 0);
  EXPECT_LT((cam::arc_interpolate(current, desired, target, 1.0f) - desired).norm(), 1e-5f);
  // α = 0 brings the current point to the desired distance without turning it.
  EXPECT_LT((cam::arc_interpolate(current, desired, target, 0.0f) - (target + Eigen::Vector3f(2, 0, 0))).norm(),
            1e-5f);
  const Eigen::Vector3f half = cam::arc_interpolate(current, desired, target, 0.5f);
  // The distance is already the desired 2 at half-way, not the mean of 4 and 2; only the angle is
  // interpolated, here to 45 degrees.
  EXPECT_NEAR((half - target).norm(), 2.0f, 1e-5f);
  EXPECT_LT((half - (target + std::sqrt(2.0f) * Eigen::Vector3f(1, 1, 0))).norm(), 1e-5f);
  // Opposite sides: the straight blend of the two offsets.
  const Eigen::Vector3f behind = target - Eigen::Vector3f(0, 2, 0);
  // Half a turn apart, no arc is shorter than another. The offset goes from −2 to 2 along Y, and a
  // quarter of that way is −2 + 0.25 · 4 = −1.
  EXPECT_LT((cam::arc_interpolate(behind, desired, target, 0.25f) - (target + Eigen::Vector3f(0, -1, 0))).norm(),
            1e-5f);
  // Current point on the target: linear interpolation.
  EXPECT_LT((cam::arc_interpolate(target, desired, target, 0.5f) - (target + Eigen::Vector3f(0, 1, 0))).norm(),
            1e-6f);
}

TEST(CameraMath, SlerpTakesTheShorterArc) {
  const Eigen::Quaternionf from = Eigen::Quaternionf::Identity();
  const Eigen::Quaternionf to(Eigen::AngleAxisf(1.0f, Eigen::Vector3f::UnitZ()));
  // The same rotation with opposite signs. Its dot product with `from` is negative, so
  // interpolating without a sign change would take the long way round.
  const Eigen::Quaternionf negated(-to.w(), -to.x(), -to.y(), -to.z());
  for (const auto& target : {to, negated}) {
    const Eigen::Quaternionf q = cam::slerp_shorter(from, target, 0.25f);
    // A quarter of the 1 rad turn lies behind and three quarters ahead, which places the result on
    // the short arc between the two.
    EXPECT_NEAR(angle_between(q, from), 0.25f, 1e-5f);
    EXPECT_NEAR(angle_between(q, to), 0.75f, 1e-5f);
  }
  // Compared exactly: for equal inputs the sine that the usual slerp weights divide by is zero,
  // and the result must still be the input and not a NaN.
  EXPECT_EQ(cam::slerp_shorter(from, from, 0.5f).coeffs(), from.coeffs());
}

}  // namespace

}  // namespace camera_test
