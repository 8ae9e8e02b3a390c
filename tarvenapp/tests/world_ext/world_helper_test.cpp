// The render service's access to the application world on a spawned two-world scene:
// the system and main cameras, the worlds' visual entities, and the system camera's
// pose and orbit view.

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/camera/pan_orbit_camera.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/transform/transform.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "support/camera_scene.hpp"
#include "tarvenapp/command/switch_main_camera.hpp"
#include "tarvenapp/world_ext/world_helper.hpp"

namespace tarvenapp_test {
namespace {

namespace af = app_framework;
using af::ecs::Entity;
using tarvenapp::render::MainCameraIndex;
using tarvenapp::render::RenderWorld;
using tarvenapp::world_ext::WorldHelper;

constexpr float pi = std::numbers::pi_v<float>;
// Radians per degree: 30 * deg is pi / 6. The view call takes degrees, while the controller's yaw
// and pitch are in radians.
constexpr float deg = pi / 180.0f;

TEST(WorldHelper, FindsTheSystemAndMainCamerasAndTheWorldsVisuals) {
  CameraSceneApp app;
  WorldHelper helper(app.world());
  const Entity system = app.system_camera();
  EXPECT_EQ(helper.get_main_camera_entity(), system) << "after a spawn the system camera is main";

  // World 1 has three cameras, so index 2 is its last and the 3 written below is the first past
  // the end. That one is written straight into the resource, without the command, to test the
  // lookup by itself.
  app.apply(tarvenapp::command::SwitchMainCameraCmd{MainCameraIndex{1, 2}});
  EXPECT_EQ(helper.get_main_camera_entity(), app.camera(1, 2));
  app.world().resource<RenderWorld>().main_camera = MainCameraIndex{1, 3};
  EXPECT_EQ(helper.get_main_camera_entity(), std::nullopt) << "an index past the cameras names none";

  ASSERT_TRUE(helper.get_scene_visualization(1));
  EXPECT_EQ(helper.get_scene_visualization(1)->cameras.size(), 3u);
  EXPECT_EQ(helper.get_scene_visualization(1)->world_index, 1u);
  // The scene has worlds 0 and 1, so 2 is the first index without visuals.
  EXPECT_EQ(helper.get_scene_visualization(2), std::nullopt);

  // Comes last because from here on the system camera is ambiguous: the lookup gives none instead
  // of picking one of the two.
  app.world().spawn(render_toolkit::spawn::camera::SystemCamera{});
  EXPECT_EQ(helper.get_system_camera_entity(), std::nullopt) << "two system cameras";
}

TEST(WorldHelper, SetsOnlyTheGivenPartsOfTheSystemCamerasPose) {
  CameraSceneApp app;
  WorldHelper helper(app.world());
  // A copy, not a pointer, so it keeps the rotation from before the calls that change the
  // component.
  const af::transform::Transform before = *app.world().get<af::transform::Transform>(app.system_camera());
  const Eigen::Quaternionf turned(Eigen::AngleAxisf(0.5f, Eigen::Vector3f::UnitZ()));
  helper.set_system_camera_pose(Eigen::Vector3f(1, 2, 3), std::nullopt);
  // Points at the component itself and is read again after the second call without a new lookup,
  // so it must stay in place: nothing is spawned or removed in between.
  const auto* transform = app.world().get<af::transform::Transform>(app.system_camera());
  EXPECT_EQ(transform->translation, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(transform->rotation.coeffs(), before.rotation.coeffs());
  helper.set_system_camera_pose(std::nullopt, turned);
  EXPECT_EQ(transform->translation, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(transform->rotation.coeffs(), turned.coeffs());
}

// The first row of numbers is the input, with both angles in degrees; the second is the orbit
// expected in the controller, with yaw and pitch in radians.
struct ViewCase {
  const char* name;
  bool z_up;
  float distance, elevation, azimuth;
  float radius, yaw, pitch;
};

TEST(WorldHelper, SetSystemCameraViewGivesTheControllerItsOrbitAndPlacesTheCameraAtOnce) {
  // With Z up, yaw is azimuth − 90° and pitch is −elevation − 90°: azimuth 30 and elevation −45
  // give −60° and −45°. With Y up the 90° drop out, so azimuth 90 and elevation −30 give pi / 2
  // and pi / 6. A distance of zero or not a number becomes a radius of 0.05, which keeps the
  // camera off the point it looks at.
  const std::vector<ViewCase> cases{
      {"Z up, distance 0", true, 0.0f, -30.0f, 90.0f, 0.05f, 0.0f, -pi / 2 + pi / 6},
      {"Z up, from above at 45 degrees", true, 4.0f, -45.0f, 30.0f, 4.0f, 30 * deg - pi / 2, 45 * deg - pi / 2},
      {"a distance that is not a number", true, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 0.05f, -pi / 2,
       -pi / 2},
      {"Y up", false, 2.0f, -30.0f, 90.0f, 2.0f, pi / 2, pi / 6},
  };
  const Eigen::Vector3f lookat(0.5f, -1.0f, 0.25f);
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, so neither the changed axes nor the orbit of one case reach the
    // next.
    CameraSceneApp app;
    const Entity camera = app.system_camera();
    auto& controller = app.world().get_mut<af::camera::PanOrbitCamera>(camera)->get_mut();
    // Has to come before the view is set, since the expected yaw and pitch depend on which axis is
    // up. The second vector is the up axis.
    if (!c.z_up) controller.axis = {Eigen::Vector3f::UnitX(), Eigen::Vector3f::UnitY(), Eigen::Vector3f::UnitZ()};
    WorldHelper(app.world()).set_system_camera_view(lookat, c.distance, c.elevation, c.azimuth);

    const auto& orbit = *app.world().get<af::camera::PanOrbitCamera>(camera);
    EXPECT_EQ(orbit.focus, lookat);
    // Targets equal to the current values leave the controller nothing to move towards, so the
    // view does not drift after the call.
    EXPECT_EQ(orbit.target_focus, lookat);
    EXPECT_FLOAT_EQ(*orbit.radius, c.radius);
    EXPECT_FLOAT_EQ(orbit.target_radius, c.radius);
    EXPECT_NEAR(*orbit.yaw, c.yaw, 1e-6f);
    EXPECT_EQ(orbit.target_yaw, *orbit.yaw);
    EXPECT_NEAR(*orbit.pitch, c.pitch, 1e-6f);
    EXPECT_EQ(orbit.target_pitch, *orbit.pitch);
    EXPECT_TRUE(orbit.force_update);

    // Placed in this frame: the camera sits `radius` from the point, looks straight at it,
    // and rises above it by radius · sin(−elevation) along the up axis.
    const auto& transform = *app.world().get<af::transform::Transform>(camera);
    const Eigen::Vector3f offset = transform.translation - lookat;
    const Eigen::Vector3f up = c.z_up ? Eigen::Vector3f::UnitZ() : Eigen::Vector3f::UnitY();
    EXPECT_NEAR(offset.norm(), c.radius, 1e-5f);
    // For distance 4 and elevation −45 the rise is 4 · sin 45° = 2.83; for distance 0 it is taken
    // from the radius, 0.05 · sin 30° = 0.025.
    EXPECT_NEAR(offset.dot(up), c.radius * std::sin(-c.elevation * deg), 1e-5f);
    // A camera looks along its own −Z. This leaves the roll about that line open, which the next
    // check settles through the camera's own Y.
    EXPECT_TRUE((transform.rotation * Eigen::Vector3f(0, 0, -1)).isApprox(-offset.normalized(), 1e-5f));
    EXPECT_GT((transform.rotation * Eigen::Vector3f::UnitY()).dot(up), 0.0f) << "not upside down";
  }
}

TEST(WorldHelper, TheAzimuthTurnsAZUpViewAboutZFromMinusYAt90Degrees) {
  CameraSceneApp app;
  // Looking at the origin with elevation 0 leaves the azimuth alone to decide the place: cos 90° =
  // 0 and sin 90° = 1 put the camera at (0, −2, 0).
  WorldHelper(app.world()).set_system_camera_view(Eigen::Vector3f::Zero(), 2.0f, 0.0f, 90.0f);
  // Azimuth a looks along (cos a, sin a, 0): the camera stands at −2 · (cos a, sin a, 0).
  EXPECT_TRUE(app.world().get<af::transform::Transform>(app.system_camera())->translation.isApprox(
      Eigen::Vector3f(0, -2, 0), 1e-5f));
}

TEST(WorldHelper, TheControllersNextUpdateKeepsTheViewSoDragsStartFromIt) {
  CameraSceneApp app;
  // Brings in the controller's own systems, so the update below recomputes the transform from the
  // stored orbit. If orbit and transform disagreed, the camera would jump there.
  app.app.add_plugins(af::camera::PanOrbitCameraPlugin{});
  WorldHelper(app.world()).set_system_camera_view(Eigen::Vector3f(1, 0, 0), 3.0f, -20.0f, 45.0f);
  // Copied before the update, which may write the same component.
  const af::transform::Transform placed = *app.world().get<af::transform::Transform>(app.system_camera());
  app.app.update();
  const auto& after = *app.world().get<af::transform::Transform>(app.system_camera());
  EXPECT_TRUE(after.translation.isApprox(placed.translation, 1e-5f));
  EXPECT_TRUE(after.rotation.isApprox(placed.rotation, 1e-5f));
  // The view call set this flag, and one update uses it up.
  EXPECT_FALSE(app.world().get<af::camera::PanOrbitCamera>(app.system_camera())->force_update);
}

}  // namespace
}  // namespace tarvenapp_test
