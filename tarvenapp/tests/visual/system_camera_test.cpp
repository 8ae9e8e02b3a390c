// The system camera: its orbit about the world's centre, its components and its
// replacement.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/ecs/query.hpp"
#include "app_framework/gsplat/splat_camera.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/transform/name.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "support/camera_app.hpp"
#include "support/camera_models.hpp"
#include "tarvenapp/visual/camera/camera_enabled.hpp"
#include "tarvenapp/visual/camera/system_camera.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace {

using namespace tarvenapp::visual::camera;
using tarvenapp_test::CameraScene;
namespace af = app_framework;
namespace rt_camera = render_toolkit::spawn::camera;
using Entity = af::ecs::Entity;
// The tests build a model and its camera settings with prepare, then check the system camera in
// two stages. system_orbit_controller is called directly to compare angles, focus and distance
// with hand-worked values, without any world. The fixture then runs spawn_system_camera through
// commands and reads the resulting entity's transform, view components and marker. The last tests
// cover the rule that spawning replaces an existing system camera, and the command that removes
// them.
constexpr float kPi = std::numbers::pi_v<float>;

// Model and settings are kept together because cameras() returns a reference into the model's
// store. That reference is valid just as long as the Spawned object it came from.
struct Spawned {
  tarvensim_core::model::Model model;
  ShareCameraSetting settings;
  const tarvensim::plugins::camera::CameraModel& cameras() const {
    return model.store().get<tarvensim::plugins::camera::CameraModel>();
  }
};

Spawned prepare(const CameraScene& scene, std::optional<af::asset::Handle<af::image::Image>> skybox = std::nullopt) {
  // The settings start out empty and are filled in on the next line, because they are computed
  // from the model once it is in place.
  Spawned s{tarvenapp_test::camera_model(scene), {}};
  s.settings = ShareCameraSetting::new_(s.model, std::move(skybox), std::nullopt, false, false, false);
  return s;
}

class SystemCameraTest : public ::testing::Test {
protected:
  // The layers are a parameter since the system camera takes them from its caller, whereas scene
  // cameras get theirs from their world slot.
  Entity spawn(const Spawned& s, af::render::RenderLayers layers = af::render::RenderLayers::layer(3)) {
    return app.with_commands([&](af::ecs::Commands& commands) {
      return spawn_system_camera(commands, app.images(), app.window, s.cameras(), s.settings, layers);
    });
  }
  // Finds the cameras by their marker component, so it counts every system camera in the world and
  // not just those a test remembers.
  std::vector<Entity> system_cameras() {
    return af::ecs::query<Entity, af::ecs::With<rt_camera::SystemCamera>>(app.world()).entities();
  }
  tarvenapp_test::CameraApp app;
};

TEST(SystemOrbitControllerTest, AnglesFromTheFreeCameraAboutTheUpAxis) {
  // Inputs are in degrees and results in radians. Yaw is the azimuth less 90°, so 180 gives π/2
  // and 0 gives −π/2. Pitch is the negated elevation plus an offset for the up axis: −π/2 for Z, 0
  // for Y and +π/2 for X. With Z up and elevation −30, that is π/6 − π/2 = −π/3.
  const struct {
    // The index of the up axis: 0 is X, 1 is Y and 2 is Z, which lets the last check use it
    // directly to pick a unit vector.
    std::uint64_t up;
    float azimuth, elevation;
    float yaw, pitch;
  } cases[] = {
      {2, 90.0f, 0.0f, 0.0f, -kPi / 2},
      {2, 90.0f, -30.0f, 0.0f, kPi / 6 - kPi / 2},
      {2, 180.0f, 0.0f, kPi / 2, -kPi / 2},
      {1, 90.0f, -30.0f, 0.0f, kPi / 6},
      {0, 0.0f, 0.0f, -kPi / 2, kPi / 2},  // acos(X·Y) = π/2
  };
  for (const auto& c : cases) {
    CameraScene scene;
    scene.up_axis = c.up;
    scene.azimuth = c.azimuth;
    scene.elevation = c.elevation;
    const Spawned s = prepare(scene);
    const af::camera::PanOrbitCamera controller = system_orbit_controller(s.cameras(), s.settings);
    EXPECT_NEAR(*controller.yaw, c.yaw, 1e-6f) << c.up << " " << c.azimuth << " " << c.elevation;
    EXPECT_NEAR(*controller.pitch, c.pitch, 1e-6f) << c.up << " " << c.azimuth << " " << c.elevation;
    // Current and target angles start out equal, so the smoothing has no gap to close and the
    // camera does not drift after it appears.
    EXPECT_EQ(controller.target_yaw, *controller.yaw);
    EXPECT_EQ(controller.target_pitch, *controller.pitch);
    EXPECT_TRUE(controller.axis[1].isApprox(Eigen::Vector3f::Unit(static_cast<Eigen::Index>(c.up)), 1e-6f))
        << "the second axis is the scene's up";
  }
}

TEST(SystemOrbitControllerTest, FocusRadiusAndMouseSettings) {
  CameraScene scene;  // centre (1, 0, 2), R = √12, free camera 45°
  scene.visual.z_near = 0.01f;
  const Spawned s = prepare(scene);
  const af::camera::PanOrbitCamera c = system_orbit_controller(s.cameras(), s.settings);
  const float r = std::sqrt(12.0f);
  // The distance at which the world radius fills half the view height, plus the near distance.
  // Half of 45° is π/8, so it is 3.464 / 0.4142 ≈ 8.363, plus 0.01 × 3.464 ≈ 0.035, about 8.398 in
  // all.
  const float distance = r / std::tan(kPi / 8) + 0.01f * r;
  EXPECT_EQ(c.focus, Eigen::Vector3f(1.0f, 0.0f, 2.0f));
  EXPECT_EQ(c.target_focus, c.focus);
  EXPECT_FLOAT_EQ(*c.radius, distance);
  EXPECT_EQ(c.target_radius, *c.radius);
  EXPECT_TRUE(c.force_update);
  EXPECT_EQ(c.button_orbit, af::input::MouseButton::Left);
  EXPECT_EQ(c.button_pan, af::input::MouseButton::Right);
  // No button or modifier key is bound to zooming, orbiting or panning beyond the left and right
  // buttons above.
  EXPECT_EQ(c.button_zoom, std::nullopt);
  EXPECT_EQ(c.modifier_orbit, std::nullopt);
  EXPECT_EQ(c.modifier_pan, std::nullopt);
  EXPECT_EQ(c.yaw_upper_limit, std::nullopt);
  EXPECT_EQ(c.pitch_upper_limit, std::nullopt);
  EXPECT_EQ(c.zoom_upper_limit, std::nullopt);
  // The lower zoom bound is the one limit with a value here. The upper limits on yaw, pitch and
  // zoom are unset.
  EXPECT_EQ(c.zoom_lower_limit, 0.05f);
  EXPECT_EQ(c.orbit_smoothness, 0.1f);
  EXPECT_EQ(c.pan_smoothness, 0.02f);
  EXPECT_EQ(c.zoom_smoothness, 0.1f);
  EXPECT_EQ(c.orbit_sensitivity, 1.0f);
  EXPECT_EQ(c.pan_sensitivity, 1.0f);
  EXPECT_EQ(c.zoom_sensitivity, 1.0f);
}

TEST_F(SystemCameraTest, StandsOnItsOrbitLookingAtTheCentre) {
  // Z up, azimuth 90, elevation −30: above the centre, 30° down onto it.
  CameraScene scene;
  scene.elevation = -30.0f;
  const Spawned s = prepare(scene);
  const Entity camera = spawn(s);
  const auto* transform = app.get<af::transform::Transform>(camera);
  const auto controller = *app.get<af::camera::PanOrbitCamera>(camera);
  // Measured from the controller's focus, so the check ties the transform to the orbit stored on
  // the same entity. If the two disagreed, the view would jump once the controller took over.
  const Eigen::Vector3f offset = transform->translation - controller.focus;
  EXPECT_NEAR(offset.norm(), *controller.radius, 1e-4f);
  // A negative elevation puts the camera above the centre: −30° gives a height of sin 30° = 0.5
  // times the radius.
  EXPECT_NEAR(offset.z(), *controller.radius * 0.5f, 1e-4f) << "sin 30° of the distance above the centre";
  // A camera looks along its local −Z axis, so rotating that axis gives the view direction.
  const Eigen::Vector3f forward = transform->rotation * -Eigen::Vector3f::UnitZ();
  EXPECT_TRUE(forward.isApprox(-offset.normalized(), 1e-5f)) << "looks at the centre";
  const Eigen::Vector3f up = transform->rotation * Eigen::Vector3f::UnitY();
  // Looking at the centre still leaves the roll open. Tilted 30° down, an upright camera has an
  // up.z of cos 30° ≈ 0.87, and an upside-down one has the same value negated.
  EXPECT_GT(up.z(), 0.0f) << "the scene's up is up on screen";
}

TEST_F(SystemCameraTest, CarriesTheViewComponents) {
  CameraScene scene;
  // The alpha of 0.9 differs from the fog's expected 1.0, so copying it over by mistake would be
  // noticed.
  scene.visual.haze = std::array<float, 4>{0.2f, 0.3f, 0.4f, 0.9f};
  scene.visual.env_map_intensity = 250.0f;
  const auto sky = app.images().add(af::image::Image{});
  // The temporary from prepare lives until the end of this statement, which covers the whole
  // spawn, so its camera reference stays valid throughout.
  const Entity camera = spawn(prepare(scene, sky), af::render::RenderLayers::from_layers({0, 8, 16}));
  EXPECT_EQ(app.get<af::transform::Name>(camera)->value, "Free");
  EXPECT_EQ(*app.get<CameraEnabled>(camera), CameraEnabled{true});
  const auto* engine_camera = app.get<af::render::Camera>(camera);
  EXPECT_TRUE(engine_camera->is_active);
  EXPECT_TRUE(engine_camera->hdr);
  EXPECT_EQ(std::get<af::render::WindowTarget>(engine_camera->target).window, app.window);
  // Equal to a default WindowCamera, so no field is filled in for the system camera, even though
  // it draws into the window.
  EXPECT_EQ(*app.get<rt_camera::WindowCamera>(camera), rt_camera::WindowCamera{});
  EXPECT_EQ(*app.get<af::render::RenderLayers>(camera), af::render::RenderLayers::from_layers({0, 8, 16}));
  EXPECT_EQ(*app.get<af::render::Msaa>(camera), af::render::Msaa::Off);
  EXPECT_TRUE(app.world().has<af::render::DeferredPrepass>(camera));
  EXPECT_TRUE(app.world().has<af::render::Camera3d>(camera));
  EXPECT_TRUE(app.world().has<af::gsplat::GaussianCamera>(camera));

  const auto* fog = app.get<af::pbr::DistanceFog>(camera);
  ASSERT_NE(fog, nullptr);
  EXPECT_EQ(fog->color, (af::render::LinearRgba{0.2f, 0.3f, 0.4f, 1.0f})) << "the haze's alpha is not used";
  EXPECT_EQ(fog->directional_light_color, (af::render::LinearRgba{0, 0, 0, 0}));
  EXPECT_EQ(fog->directional_light_exponent, 8.0f);
  // std::get throws for another falloff kind, so the fog must be linear as well as have these two
  // distances.
  const auto& falloff = std::get<af::pbr::FogLinear>(fog->falloff);
  EXPECT_EQ(falloff.start, 100.0f);
  EXPECT_EQ(falloff.end, 300.0f);

  const auto* skybox = app.get<af::pbr::Skybox>(camera);
  ASSERT_NE(skybox, nullptr);
  EXPECT_EQ(skybox->image.id(), sky.id());
  // The skybox takes its brightness from env_map_intensity, although this scene was prepared
  // without environment maps.
  EXPECT_EQ(skybox->brightness, 250.0f);
  EXPECT_TRUE((skybox->rotation * Eigen::Vector3f::UnitY()).isApprox(Eigen::Vector3f::UnitZ(), 1e-6f));
}

TEST_F(SystemCameraTest, AnImageTargetMakesNoWindowCameraAndNoHazeNoFog) {
  CameraScene scene;
  // The three missing components have separate causes: the image target rules out WindowCamera,
  // the scene sets no haze for the fog, and prepare is given no skybox.
  scene.free_camera.render_target = tarvenapp_test::image_target(64, 48);
  const Entity camera = spawn(prepare(scene));
  EXPECT_TRUE(std::holds_alternative<af::render::ImageTarget>(app.get<af::render::Camera>(camera)->target));
  EXPECT_FALSE(app.world().has<rt_camera::WindowCamera>(camera));
  EXPECT_FALSE(app.world().has<af::pbr::DistanceFog>(camera));
  EXPECT_FALSE(app.world().has<af::pbr::Skybox>(camera));
}

TEST_F(SystemCameraTest, SpawningAgainReplacesTheSystemCamera) {
  const Spawned s = prepare(CameraScene{});
  const Entity first = spawn(s);
  const Entity second = spawn(s);
  // The first camera is despawned and a new entity made, so code that keeps the old entity id must
  // look the camera up again after a respawn.
  EXPECT_FALSE(app.world().is_alive(first));
  EXPECT_EQ(system_cameras(), std::vector<Entity>{second});
}

TEST_F(SystemCameraTest, DespawnSystemCameraRemovesEverySystemCamera) {
  // Bare markers are spawned directly because spawn_system_camera leaves one system camera at a
  // time, and the command has to cope with more.
  app.world().spawn(rt_camera::SystemCamera{});
  app.world().spawn(rt_camera::SystemCamera{});
  // A scene camera has a different marker and must survive, which shows that the removal is
  // limited to SystemCamera.
  const Entity other = app.world().spawn(rt_camera::SceneCamera{});
  // The capture has to exist before the command is applied, or its log lines would be missed.
  tarven_log_testing::LogCapture log;
  EXPECT_TRUE(DespawnSystemCamera{}.apply(app.world()).has_value());
  EXPECT_TRUE(system_cameras().empty());
  EXPECT_TRUE(app.world().is_alive(other));
  const std::string line =
      "tarvenapp::visual::camera|debug|Default camera already exists, despawn it and spawn a new one\n";
  // The message is logged once for each camera removed, hence twice here.
  EXPECT_EQ(log.text(), line + line);
}

}  // namespace
