/*
 * Tests the camera settings panel inside a GUI app that draws real ImGui frames. A test opens the
 * panel through its resource, runs an update, and then reads both the resource and the ImGui
 * window it produced. The panel stores the position where it opened and forgets it on closing.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app_framework/camera/pan_orbit_camera.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/window/window.hpp"
#include "render_toolkit/driver/pan_orbit.hpp"
#include "velkora_editor_testing/gui_app.hpp"

namespace render_toolkit::driver::pan_orbit {
namespace {

namespace af = app_framework;

struct PanelApp : velkora_editor_testing::GuiApp {
  PanelApp() : GuiApp([](af::app::App& a) { a.add_plugins(PanOrbitCameraWrapperPlugin{}); }) {}

  void spawn_controller_camera() {
    app.world().spawn(af::render::Camera{}, af::render::Projection{af::render::PerspectiveProjection{}},
                      af::camera::PanOrbitCamera{});
  }
  CameraPanel& panel() { return app.world().resource<CameraPanel>(); }
  /// The panel's ImGui window as the last frame left it; null when it was never shown.
  ImGuiWindow* panel_window() {
    // single() relies on there being exactly one primary GUI context.
    const af::ecs::Entity primary =
        std::get<0>(af::ecs::query<af::ecs::Entity, af::ecs::With<af::gui::PrimaryGuiContext>>(app.world()).single());
    // ImGui looks up windows in the current context, so the app's context is made current for the
    // search and released afterwards.
    ImGui::SetCurrentContext(app.world().get<af::gui::GuiContext>(primary)->get());
    ImGuiWindow* window = ImGui::FindWindowByName("Pan Orbit Camera Settings");
    ImGui::SetCurrentContext(nullptr);
    return window;
  }
};

TEST(CameraPanel, OpensBelowTheCursorAndClosesOnAPressOutside) {
  PanelApp app;
  app.spawn_controller_camera();
  (**app.app.world().get_mut<af::window::Window>(app.window)).cursor_position = af::window::CursorPosition{450, 100};
  app.panel().open = true;
  app.app.update();
  ASSERT_TRUE(app.panel().pos);
  EXPECT_EQ(*app.panel().pos, Eigen::Vector2f(450, 100));
  ImGuiWindow* window = app.panel_window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Active);
  EXPECT_EQ(window->Pos.x, 450.0f);
  // The cursor was at y = 100, so the window starts 20 pixels lower, at the same x.
  EXPECT_EQ(window->Pos.y, 120.0f);

  app.click(ImVec2(window->Pos.x + 5, window->Pos.y + 5));  // inside: stays
  EXPECT_TRUE(app.panel().open);
  // x = 20 lies far left of the window, which starts at x = 450.
  app.click(ImVec2(20, 450));
  EXPECT_FALSE(app.panel().open);
  EXPECT_FALSE(app.panel().pos);
}

TEST(CameraPanel, ClosesAtOnceWithoutASingleControllerCamera) {
  for (const int cameras : {0, 2}) {
    PanelApp app;
    for (int i = 0; i < cameras; ++i) app.spawn_controller_camera();
    app.panel().open = true;
    // A position is set beforehand so that the check can tell clearing it from never having had
    // one.
    app.panel().pos = Eigen::Vector2f(10, 10);
    app.app.update();
    EXPECT_FALSE(app.panel().open);
    EXPECT_FALSE(app.panel().pos);
  }
}

}  // namespace
}  // namespace render_toolkit::driver::pan_orbit
