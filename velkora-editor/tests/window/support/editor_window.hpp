#pragma once

// The editor's window tests: a 640×480 window shown through GLFW and rendered with
// validation on, the GUI bridge and the editor style; the primary window's camera.

#include <gtest/gtest.h>

#include <string>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/window_plugin.hpp"
#include "velkora_editor/style/editor_style_plugin.hpp"

namespace velkora_editor_test {

/// Adds the window, its shell, the renderer, the GUI and the editor style; returns the
/// primary window with a camera drawing into it (so the first camera, with the primary
/// GUI context), cleared to the style's colour.
inline app_framework::ecs::Entity add_editor_window(app_framework::app::App& app, std::string title) {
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
      .add_plugins(af::render::RenderPlugin(creation))
      .add_plugins(af::gui::GuiPlugin{})
      .add_plugins(velkora_editor::style::EditorStylePlugin{});
  const af::ecs::Entity primary =
      std::get<0>(af::ecs::query<af::ecs::Entity, af::ecs::With<af::window::PrimaryWindow>>(app.world()).single());
  af::render::Camera camera;
  camera.target = af::render::WindowTarget{primary};
  app.world().spawn(camera);
  return primary;
}

/// Fails the test on every validation error the device reported.
inline void expect_no_validation_errors(app_framework::app::App& app) {
  namespace af = app_framework;
  af::render::RenderDevice& device = af::render::render_device(af::render::render_app(app).world());
  device.wait_idle();
  for (const std::string& error : device.take_validation_errors()) ADD_FAILURE() << "Vulkan validation: " << error;
}

}  // namespace velkora_editor_test
