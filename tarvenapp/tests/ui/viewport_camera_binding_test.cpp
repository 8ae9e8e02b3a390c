// Window cameras bound to viewports: one owner per camera, claims released and taken as
// bindings change, and each camera's viewport rectangle, target and active flag written
// from its owner's frame. Pending bindings resolve once their camera exists.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "support/sim_state.hpp"
#include "support/viewport_app.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"

namespace tarvenapp::ui::camera {
namespace {

namespace af = app_framework;
using af::ecs::Entity;
using velkora_editor::viewport::ViewportCameraBinding;
using velkora_editor::viewport::ViewportFrame;
using Binding = ViewportCameraBinding;

/// x, y, width, height in physical pixels.
using Pixels = std::array<std::uint32_t, 4>;

// Runs whole application frames and compares what the engine camera holds afterwards. Each test
// builds its own ViewportApp, or one per case, spawns cameras and viewports, edits the world and
// calls frame(), since a binding takes effect during a frame and not when it is inserted. Results
// are read back through owner(), binding() and engine(). pixels() turns the camera's optional
// viewport into an array that compares in one step, and passes on nullopt for a camera without a
// rectangle of its own.
std::optional<Pixels> pixels(const af::render::Camera& camera) {
  if (!camera.viewport) return std::nullopt;
  const af::render::Viewport& v = *camera.viewport;
  return Pixels{v.x, v.y, v.width, v.height};
}

// The pairs are two corners, not origin and size: kRight runs from (400, 0) to (800, 300) and is
// expected as Pixels {400, 0, 400, 300}. The two frames meet at x = 400 without overlapping.
constexpr af::tiles::Rect kLeft{{0, 0}, {400, 300}};
constexpr af::tiles::Rect kRight{{400, 0}, {800, 300}};
constexpr const char* kConflict = "tarvenapp::ui::camera|warning|Viewport {} cannot bind exclusive Camera {}; it is owned by Viewport {}";

// Each pass fills the first "{}" still left, so the order of the list must match the order of the
// placeholders in kConflict: viewport, camera, owner.
std::string conflict_line(Entity viewport, Entity camera, Entity owner) {
  std::string line = kConflict;
  for (const Entity e : {viewport, camera, owner}) line.replace(line.find("{}"), 2, af::ecs::to_string(e));
  return line;
}

TEST(ViewportCameraBinding, TheFirstViewportKeepsTheCameraAndTheSecondIsUnboundWithOneWarning) {
  tarvenapp_test::ViewportApp app;
  const Entity camera = app.window_camera();
  // The first viewport gets a frame to itself, so it already owns the camera when the second one
  // asks for it.
  const Entity first = app.viewport(kLeft, Binding{Binding::Direct{camera}});
  app.frame();
  const tarven_log_testing::LogCapture log;
  const Entity second = app.viewport(kRight, Binding{Binding::Direct{camera}});
  // Three frames, not one: a conflict reported anew on each frame would raise the count below to
  // 3.
  for (int i = 0; i < 3; ++i) app.frame();

  EXPECT_EQ(app.owner(camera), first);
  EXPECT_EQ(pixels(app.engine(camera)), (Pixels{0, 0, 400, 300}));
  EXPECT_TRUE(app.engine(camera).is_active);
  // The losing request is cleared to the unbound value, not kept waiting for the owner to let go.
  EXPECT_EQ(app.binding(second), Binding{});
  EXPECT_EQ(tarvenapp_test::count_of(log.text(), conflict_line(second, camera, first)), 1) << log.text();
}

TEST(ViewportCameraBinding, RebindingTheOwnerReleasesTheOldCameraAndClaimsTheNewInOneFrame) {
  tarvenapp_test::ViewportApp app;
  const Entity a = app.window_camera(), b = app.window_camera();
  const Entity viewport = app.viewport(kRight, Binding{Binding::Direct{a}});
  app.frame();
  // Fatal on purpose: the release checks below would pass without proving anything if camera a had
  // never been claimed.
  ASSERT_EQ(app.owner(a), viewport);
  app.bind(viewport, b);
  // A single frame must do both halves. A release now and a claim one frame later would leave b
  // without an owner here.
  app.frame();

  EXPECT_EQ(app.owner(a), std::nullopt);
  // Release takes back the rectangle as well as the active flag, so a released camera keeps
  // nothing of its former frame.
  EXPECT_EQ(pixels(app.engine(a)), std::nullopt);
  EXPECT_FALSE(app.engine(a).is_active);
  EXPECT_EQ(app.owner(b), viewport);
  EXPECT_EQ(pixels(app.engine(b)), (Pixels{400, 0, 400, 300}));
  EXPECT_TRUE(app.engine(b).is_active);
}

TEST(ViewportCameraBinding, HidingKeepsTheClaimWithTheCameraOffAndShowingRestoresTheOutput) {
  tarvenapp_test::ViewportApp app;
  const Entity camera = app.window_camera();
  const Entity viewport = app.viewport(kLeft, Binding{Binding::Direct{camera}});
  app.frame();
  // The viewport is hidden by taking away ViewActive while its binding stays in place. That is why
  // ownership survives and just the camera's output is switched off.
  app.world().remove<velkora_editor::view::ViewActive>(viewport);
  app.frame();
  EXPECT_EQ(app.owner(camera), viewport);
  EXPECT_EQ(pixels(app.engine(camera)), std::nullopt);
  EXPECT_FALSE(app.engine(camera).is_active);

  app.world().insert(viewport, velkora_editor::view::ViewActive{});
  app.frame();
  EXPECT_EQ(app.owner(camera), viewport);
  EXPECT_EQ(pixels(app.engine(camera)), (Pixels{0, 0, 400, 300}));
  EXPECT_TRUE(app.engine(camera).is_active);
}

TEST(ViewportCameraBinding, DespawningTheOwnerReleasesTheCameraForTheNextViewportThatChanges) {
  tarvenapp_test::ViewportApp app;
  const Entity camera = app.window_camera();
  const Entity owner = app.viewport(kLeft, Binding{Binding::Direct{camera}});
  // Spawned without a binding, so it does not compete for the camera until bind() is called on it
  // below.
  const Entity other = app.viewport(kRight);
  app.frame();
  app.world().despawn(owner);
  app.frame();
  EXPECT_EQ(app.owner(camera), std::nullopt);
  EXPECT_FALSE(app.engine(camera).is_active);

  // This change is what starts the new claim; the frame after the despawn leaves the camera
  // without an owner.
  app.bind(other, camera);
  app.frame();
  EXPECT_EQ(app.owner(camera), other);
  EXPECT_EQ(pixels(app.engine(camera)), (Pixels{400, 0, 400, 300}));
}

TEST(ViewportCameraBinding, AViewportBoundBeforeTheCameraRendersIntoTheWindowClaimsItWhenItDoes) {
  tarvenapp_test::ViewportApp app;
  af::render::Camera engine_camera;
  engine_camera.target = af::render::WindowTarget{app.window};
  // The camera already targets the window but has no WindowCamera component, so the binding names
  // an entity that cannot be claimed yet.
  const Entity camera = app.world().spawn(engine_camera, visual::camera::CameraEnabled{true});
  const Entity viewport = app.viewport(kRight, Binding{Binding::Direct{camera}});
  app.frame();
  app.frame();
  // Just the camera changes here. The viewport's binding is not touched, so the claim has to come
  // from the pending binding being tried again.
  app.world().insert(camera, render_toolkit::spawn::camera::WindowCamera{});
  app.frame();
  EXPECT_EQ(app.owner(camera), viewport);
  EXPECT_EQ(pixels(app.engine(camera)), (Pixels{400, 0, 400, 300}));
}

TEST(ViewportCameraBinding, AResizeOrScaleChangeOfTheWindowRewritesTheViewport) {
  struct Case {
    const char* name;
    std::uint32_t physical_width, physical_height;
    float scale;
    // Chooses which message announces the change. Each case sends one kind, so either message must
    // be enough to have the rectangle rewritten.
    bool scale_message;
    Pixels expected;
  };
  // The frame (0, 0)–(400, 300) scaled by s, clamped to the window's physical size.
  const Case cases[] = {
      {"shrunk below the frame", 300, 200, 1.0f, false, {0, 0, 300, 200}},
      {"scale factor 2", 1600, 1200, 2.0f, true, {0, 0, 800, 600}},
  };
  // Shrunk window: the right edge is min(400, 300) = 300 and the bottom min(300, 200) = 200. Scale
  // 2: 400 · 2 = 800 and 300 · 2 = 600 both fit in 1600 × 1200, so the clamp changes nothing.
  for (const Case& c : cases) {
    tarvenapp_test::ViewportApp app;
    const Entity camera = app.window_camera();
    app.viewport(kLeft, Binding{Binding::Direct{camera}});
    app.frame();
    auto& resolution = app.world().get_mut<af::window::Window>(app.window)->get_mut().resolution;
    resolution.physical_width = c.physical_width;
    resolution.physical_height = c.physical_height;
    resolution.base_scale_factor = c.scale;
    if (c.scale_message)
      app.world().resource<af::ecs::Messages<af::window::WindowScaleFactorChanged>>().write({app.window, c.scale});
    else
      app.world().resource<af::ecs::Messages<af::window::WindowResized>>().write(
          {app.window, static_cast<float>(c.physical_width), static_cast<float>(c.physical_height)});
    app.frame();
    EXPECT_EQ(pixels(app.engine(camera)), c.expected) << c.name;
  }
}

TEST(ViewportCameraBinding, ALockedAspectCentresTheCamerasAspectInTheFrame) {
  struct Case {
    const char* name;
    // Just the ratio shows in the result: 64 by 32 fills the frame's width as 400 × 200 and is not
    // used as a size in pixels.
    std::optional<Eigen::Vector2f> aspect_size;
    Pixels expected;
  };
  // In 400 × 300: aspect 1 gives 300 × 300 at x = (400 − 300) / 2; aspect 2 gives
  // 400 × 200 at y = (300 − 200) / 2.
  const Case cases[] = {
      {"no aspect size: square", std::nullopt, {50, 0, 300, 300}},
      {"2 : 1", Eigen::Vector2f(64, 32), {0, 50, 400, 200}},
  };
  for (const Case& c : cases) {
    tarvenapp_test::ViewportApp app;
    const Entity camera = app.window_camera(c.aspect_size);
    // The trailing true asks for the locked aspect; tests that leave it out expect the camera to
    // fill the whole frame.
    app.viewport(kLeft, Binding{Binding::Direct{camera}}, true);
    app.frame();
    EXPECT_EQ(pixels(app.engine(camera)), c.expected) << c.name;
  }
}

TEST(ViewportCameraBinding, ADisabledCameraKeepsItsRectangleAndTurnsInactive) {
  tarvenapp_test::ViewportApp app;
  const Entity camera = app.window_camera();
  const Entity viewport = app.viewport(kLeft, Binding{Binding::Direct{camera}});
  app.frame();
  ASSERT_TRUE(app.engine(camera).is_active);
  app.world().insert(camera, visual::camera::CameraEnabled{false});
  app.frame();
  EXPECT_EQ(app.owner(camera), viewport);
  // Unlike hiding the viewport, which clears the rectangle, disabling the camera turns off just
  // is_active.
  EXPECT_EQ(pixels(app.engine(camera)), (Pixels{0, 0, 400, 300}));
  EXPECT_FALSE(app.engine(camera).is_active);
}

TEST(ViewportCameraBinding, AnImageTargetOfAClaimedCameraBecomesItsViewportsWindow) {
  tarvenapp_test::ViewportApp app;
  const Entity camera = app.window_camera();
  // Set before any viewport exists, so the claim itself has to replace a target that is not a
  // window.
  app.world().get_mut<af::render::Camera>(camera)->get_mut().target = af::render::SurfacelessTarget{64, 64};
  app.viewport(kLeft, Binding{Binding::Direct{camera}});
  app.frame();
  // get_if gives nullptr for any other kind of target, and the assertion stops the test before the
  // pointer is read.
  const auto* target = std::get_if<af::render::WindowTarget>(&app.engine(camera).target);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->window, app.window);
}

TEST(ViewportCameraBinding, AFreeBindingWaitsForExactlyOneSystemCamera) {
  for (const int system_cameras : {0, 1, 2}) {
    tarvenapp_test::ViewportApp app;
    std::optional<Entity> free;
    for (int i = 0; i < system_cameras; ++i) {
      free = app.window_camera();
      app.world().insert(*free, render_toolkit::spawn::camera::SystemCamera{});
    }
    const Entity viewport = app.viewport(kLeft, Binding{Binding::Free{}});
    // Two frames leave room for the binding to resolve in one and the claim to follow in the next.
    app.frame();
    app.frame();
    // With two system cameras, free still holds the last one spawned, so the expected value
    // depends on the count and not on whether free is set. For 0 and 2 the binding must stay
    // unresolved.
    const std::optional<Entity> resolved = system_cameras == 1 ? free : std::nullopt;
    EXPECT_EQ(app.binding(viewport), Binding{Binding::Free{resolved}}) << system_cameras << " system cameras";
    if (resolved) {
      EXPECT_EQ(app.owner(*resolved), viewport) << "claimed once resolved";
    }
  }
}

TEST(ViewportCameraBinding, AnIndexedBindingOutOfRangeWaitsAndResolvesOnItsNextChangeAfterTheSceneSpawns) {
  tarvenapp_test::ViewportApp app;
  // The numbers are the scene's index, the camera's index within that scene, and the entity once
  // it is found. Both count from 0, so {0, 1} means the second camera of the first scene.
  const Entity viewport = app.viewport(kLeft, Binding{Binding::Indexed{0, 1, std::nullopt}});
  const Entity other = app.viewport(kRight, Binding{Binding::Indexed{0, 2, std::nullopt}});
  app.frame();
  EXPECT_EQ(app.binding(viewport), (Binding{Binding::Indexed{0, 1, std::nullopt}})) << "no scene yet";

  const Entity cameras[] = {app.window_camera(), app.window_camera()};
  scene::SceneVisualization scene;
  scene.cameras.assign(std::begin(cameras), std::end(cameras));
  const Entity world = app.world().spawn(scene);
  // Scene index 0 is looked up in this list, so spawning the scene entity alone would not make it
  // reachable.
  app.world().resource<render::RenderWorld>().scenes = {world};
  app.frame();
  EXPECT_EQ(app.binding(viewport), (Binding{Binding::Indexed{0, 1, std::nullopt}})) << "until the binding changes";

  // Inserting an equal value again marks the binding as changed without altering it, which is what
  // makes it resolve. A pending Direct binding, by contrast, is picked up when its camera changes.
  for (const Entity v : {viewport, other}) app.world().insert(v, Binding(app.binding(v)));
  app.frame();
  EXPECT_EQ(app.binding(viewport), (Binding{Binding::Indexed{0, 1, cameras[1]}}));
  EXPECT_EQ(app.binding(other), (Binding{Binding::Indexed{0, 2, std::nullopt}})) << "camera 2 of 2 stays pending";
  EXPECT_EQ(app.owner(cameras[1]), viewport);
  EXPECT_TRUE(app.engine(cameras[1]).is_active);
}

TEST(ViewportCameraBinding, WithoutTheEditorWindowCamerasAreLeftToTheMainCameraSwitch) {
  tarvenapp_test::ViewportApp app;
  app.world().remove_resource<velkora_editor::editor::Editor>();
  const Entity camera = app.window_camera();
  // Switched on by hand so that a later false would show that the binding code had touched the
  // camera.
  app.world().get_mut<af::render::Camera>(camera)->get_mut().is_active = true;
  app.viewport(kLeft, Binding{Binding::Direct{camera}});
  app.frame();
  EXPECT_EQ(app.owner(camera), std::nullopt);
  EXPECT_TRUE(app.engine(camera).is_active);
  EXPECT_EQ(pixels(app.engine(camera)), std::nullopt) << "the whole window";
}

}  // namespace
}  // namespace tarvenapp::ui::camera
