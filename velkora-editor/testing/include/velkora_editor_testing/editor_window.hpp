#pragma once

// The editor's window tests: a 640×480 window shown through GLFW and rendered with
// validation on, the GUI bridge and the editor style; the primary window's camera.

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <string>

#include "app_framework/app/app.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/window_plugin.hpp"
#include "velkora_editor/style/editor_style_plugin.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace velkora_editor_testing {

/// Adds the window, its shell and the renderer, then `gui` (the GUI bridge with the
/// editor style, or the editor's plug-in); returns the primary window with a camera
/// drawing into it (so the first camera, with the primary GUI context), cleared to the
/// style's colour.
template <class Gui>
app_framework::ecs::Entity add_window_with(app_framework::app::App& app, std::string title, Gui gui) {
  namespace af = app_framework;
  af::window::WindowPlugin windows;
  windows.primary_window->title = std::move(title);
  windows.primary_window->resolution = af::window::WindowResolution::logical(640, 480);
  windows.primary_window->present_mode = af::window::PresentMode::AutoNoVsync;
  af::render::RenderCreation creation;
  creation.application_name = "velkora_editor_window_tests";
  creation.validation = true;
  app.add_plugins(af::input::InputPlugin{})
      .add_plugins(windows)
      .add_plugins(af::window::glfw::WindowShellPlugin{})
      .add_plugins(af::render::RenderPlugin(creation));
  gui(app);
  const af::ecs::Entity primary =
      std::get<0>(af::ecs::query<af::ecs::Entity, af::ecs::With<af::window::PrimaryWindow>>(app.world()).single());
  af::render::Camera camera;
  camera.target = af::render::WindowTarget{primary};
  app.world().spawn(camera);
  return primary;
}

/// The window with the GUI bridge and the editor style.
inline app_framework::ecs::Entity add_editor_window(app_framework::app::App& app, std::string title) {
  return add_window_with(app, std::move(title), [](app_framework::app::App& a) {
    a.add_plugins(app_framework::gui::GuiPlugin{}).add_plugins(velkora_editor::style::EditorStylePlugin{});
  });
}

/// Draws the view of kind `identity` every frame in a pane of 560×400 at (40, 40), the
/// window's clear colour around it, over an entity of its own.
inline void add_view_pane(app_framework::app::App& app, app_framework::ecs::Entity primary, const char* identity) {
  namespace af = app_framework;
  const af::ecs::Entity view_entity = app.world().spawn_empty();
  app.add_systems(af::gui::GuiPrimaryContextPass,
                  af::app::system("pane", [primary, view_entity, identity](af::ecs::World& world) {
                    ImGui::SetNextWindowPos(ImVec2(40, 40));
                    ImGui::SetNextWindowSize(ImVec2(560, 400));
                    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
                    ImGui::Begin("Pane", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
                    ImGui::PopStyleVar();
                    velkora_editor::view::draw_view(world, {velkora_editor::view::ViewIdentity(identity),
                                                            velkora_editor::view::ViewId(1), view_entity, primary, false});
                    ImGui::End();
                  }).after("apply_default_style"));
}

using Rgb = std::array<int, 3>;

/// The sRGB colour of a screenshot's pixel.
inline Rgb pixel(const app_framework::image::Image& shot, int x, int y) {
  const std::size_t i = (std::size_t(y) * shot.width + std::size_t(x)) * 4;
  return {int(shot.data[i]), int(shot.data[i + 1]), int(shot.data[i + 2])};
}

/// Fails the test on every validation error the device reported.
inline void expect_no_validation_errors(app_framework::app::App& app) {
  namespace af = app_framework;
  af::render::RenderDevice& device = af::render::render_device(af::render::render_app(app).world());
  device.wait_idle();
  for (const std::string& error : device.take_validation_errors()) ADD_FAILURE() << "Vulkan validation: " << error;
}

}  // namespace velkora_editor_testing
