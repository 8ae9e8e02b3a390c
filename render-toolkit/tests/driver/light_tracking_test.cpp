/*
 * Tests the system that moves and turns lights according to their Track component. Bodies are
 * entities with nothing but a global transform, written directly, and the system function is
 * called by hand, so one call is one tracking step with the frame time set beforehand. The cases
 * cover a light with a target only, one with an anchor and a target, smoothing between steps, and
 * bodies that are incomplete or gone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <numbers>

#include <Eigen/Geometry>

#include "app_framework/app/app.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/transform/transform.hpp"
#include "render_toolkit/driver/light.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::driver::light {
namespace {

namespace af = app_framework;
using spawn::camera::Track;

struct LightApp {
  LightApp() {
    app.add_plugins(LightTrackingPlugin{});
    // Sets the frame time to 0.1 s, which the smoothing test relies on: a rate of 5 per second
    // then covers 5 * 0.1 = 0.5 of the way.
    app.world().init_resource<af::app::Time>().advance_by(std::chrono::milliseconds(100));
  }
  af::ecs::Entity body(const Eigen::Vector3f& at, const Eigen::Quaternionf& rotation = Eigen::Quaternionf::Identity()) {
    af::transform::GlobalTransform global;
    global.affine = Eigen::Translation3f(at) * rotation;
    return app.world().spawn(global);
  }
  // Writes the global transform itself. Nothing in these tests derives it from a local one, so the
  // next run sees the new place at once.
  void move(af::ecs::Entity body, const Eigen::Vector3f& at) {
    (*app.world().get_mut<af::transform::GlobalTransform>(body))->affine.translation() = at;
  }
  const af::transform::Transform& pose(af::ecs::Entity light) { return *app.world().get<af::transform::Transform>(light); }
  void run() { update_tracking_light_sys(app.world()); }

  af::app::App app;
};

/// The direction a light shines along: its −Z.
Eigen::Vector3f shining(const af::transform::Transform& pose) { return pose.rotation * -Eigen::Vector3f::UnitZ(); }

TEST(LightTracking, ATrackLightKeepsItsWorldOffsetAndItsOrientation) {
  LightApp app;
  const af::ecs::Entity target = app.body({1, 2, 3});
  af::transform::Transform start;
  start.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(0.3f, Eigen::Vector3f::UnitX()));
  const af::ecs::Entity light =
      app.app.world().spawn(af::pbr::DirectionalLight{}, start, Track{std::nullopt, target, {0, 0, 5}});
  app.run();
  // Without an anchor the offset is added along the world axes: (1, 2, 3) + (0, 0, 5) = (1, 2, 8).
  // After the move it is (-4, 0, 1) + (0, 0, 5) = (-4, 0, 6).
  EXPECT_EQ(app.pose(light).translation, Eigen::Vector3f(1, 2, 8));
  app.move(target, {-4, 0, 1});
  app.run();
  EXPECT_EQ(app.pose(light).translation, Eigen::Vector3f(-4, 0, 6));
  EXPECT_TRUE(app.pose(light).rotation.isApprox(start.rotation));
  // Once the light has been placed, the request to jump there is used up.
  EXPECT_FALSE(app.app.world().get<Track>(light)->snap);
}

TEST(LightTracking, ATargetBodyLightSitsInTheAnchorsFrameFacingItsTarget) {
  LightApp app;
  // The anchor turned a quarter about Z: its offset (2, 0, 1) lies along +Y in the world.
  const af::ecs::Entity anchor =
      app.body({0, 0, 0}, Eigen::Quaternionf(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitZ())));
  const af::ecs::Entity target = app.body({3, 0, 0});
  const af::ecs::Entity light =
      app.app.world().spawn(af::pbr::SpotLight{}, af::transform::Transform{}, Track{anchor, target, {2, 0, 1}});
  app.run();
  EXPECT_TRUE(app.pose(light).translation.isApprox(Eigen::Vector3f(0, 2, 1), 1e-6f));
  EXPECT_TRUE(shining(app.pose(light)).isApprox((Eigen::Vector3f(3, 0, 0) - Eigen::Vector3f(0, 2, 1)).normalized(), 1e-5f));
  // The light is at (0, 2, 1), so the way to the target is (0, 0, -5) and the expected direction
  // is exactly -Z.
  app.move(target, {0, 2, -4});  // straight below: still faced
  app.run();
  EXPECT_TRUE(shining(app.pose(light)).isApprox(Eigen::Vector3f(0, 0, -1), 1e-5f));
}

TEST(LightTracking, SmoothingTravelsOnAnArcAroundTheTargetAndNeverOvershoots) {
  LightApp app;
  const af::ecs::Entity anchor = app.body({0, 0, 0});
  const af::ecs::Entity target = app.body({0, 0, 0});
  Track track{anchor, target, {0, 4, 0}};
  // With snap left on, the first run would jump to the desired place and show no smoothing.
  track.snap = false;
  track.position_smoothing = 5;  // half the way in a 0.1 s frame
  track.rotation_smoothing = 5;
  const af::ecs::Entity light =
      app.app.world().spawn(af::pbr::DirectionalLight{}, af::transform::Transform::from_xyz(2, 0, 0), track);
  app.run();
  // Moved onto the sphere of radius 4, then half of the quarter arc towards +Y.
  const float half = std::numbers::pi_v<float> / 4;
  // The light starts at distance 2 and is wanted at (0, 4, 0). It is first pushed out to (4, 0,
  // 0), then turned by 45 of the 90 degrees, which gives about (2.83, 2.83, 0). A straight blend
  // from the start would cut the corner at (1, 2, 0).
  EXPECT_TRUE(app.pose(light).translation.isApprox(Eigen::Vector3f(4 * std::cos(half), 4 * std::sin(half), 0), 1e-5f));
  // A slow frame (1 s at 5 per second) lands on the desired place instead of past it.
  app.app.world().resource<af::app::Time>().advance_by(std::chrono::seconds(1));
  // Here 5 * 1 = 5 would be five times the way, so the share has to be capped at 1.
  app.run();
  EXPECT_TRUE(app.pose(light).translation.isApprox(Eigen::Vector3f(0, 4, 0), 1e-5f));
  EXPECT_TRUE(shining(app.pose(light)).isApprox(Eigen::Vector3f(0, -1, 0), 1e-5f));
}

TEST(LightTracking, PointLightsStayAndABodyWithoutGlobalTransformSkipsTheFrame) {
  LightApp app;
  const af::ecs::Entity target = app.body({1, 0, 0});
  // The target is valid and would place the light at (1, 0, 1). It stays at the origin because
  // point lights are not tracked.
  const af::ecs::Entity point =
      app.app.world().spawn(af::pbr::PointLight{}, af::transform::Transform{}, Track{std::nullopt, target, {0, 0, 1}});
  const af::ecs::Entity bare = app.app.world().spawn_empty();
  const af::ecs::Entity waiting =
      app.app.world().spawn(af::pbr::DirectionalLight{}, af::transform::Transform{}, Track{std::nullopt, bare, {0, 0, 1}});
  app.run();
  EXPECT_EQ(app.pose(point).translation, Eigen::Vector3f::Zero());
  EXPECT_EQ(app.pose(waiting).translation, Eigen::Vector3f::Zero());
  // The flag survives a skipped frame, so the light will jump to its place, not glide from the
  // origin.
  EXPECT_TRUE(app.app.world().get<Track>(waiting)->snap);  // placed once it can be
}

TEST(LightTracking, ATrackedBodyThatDoesNotExistIsAFault) {
  LightApp app;
  const af::ecs::Entity gone = app.body({0, 0, 0});
  // A despawned entity is treated differently from a living one without a global transform: the
  // latter is skipped, this one raises the fault.
  app.app.world().despawn(gone);
  app.app.world().spawn(af::pbr::DirectionalLight{}, af::transform::Transform{}, Track{std::nullopt, gone, {}});
  try {
    app.run();
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "Parent entity not found");
  }
}

}  // namespace
}  // namespace render_toolkit::driver::light
