#pragma once

// An application without a window shell for the viewport camera binding: the editor's
// state, the viewport plug-in (the binding's sync chained before the input routing),
// the resolution of pending bindings each Update, and a primary window entity of
// 800 × 600 physical pixels at scale factor 1. Viewports, cameras and their frames are
// made by the test.

#include <optional>

#include <Eigen/Core>

#include "app_framework/app/app.hpp"
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/tiles/rect.hpp"
#include "app_framework/window/window.hpp"
#include "app_framework/window/window_messages.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvenapp/ui/camera/resolve_changed_viewport_camera_bindings.hpp"
#include "tarvenapp/visual/camera/camera_enabled.hpp"
#include "tarvenapp/visual/camera/multibody_camera_viewport_plugin.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"

namespace tarvenapp_test {

struct ViewportApp {
  ViewportApp() {
    namespace af = app_framework;
    app.add_plugins(af::input::InputPlugin{});
    app.insert_resource(velkora_editor::editor::Editor{});
    app.add_plugins(tarvenapp::visual::camera::MultibodyCameraViewportPlugin{});
    app.add_message<af::window::WindowResized>();
    app.add_message<af::window::WindowScaleFactorChanged>();
    app.add_systems(af::app::Update, af::app::system("resolve_changed_viewport_camera_bindings",
                                                     &tarvenapp::ui::camera::resolve_changed_viewport_camera_bindings));
    app.init_resource<tarvenapp::render::RenderWorld>();
    af::window::Window w;
    w.resolution.physical_width = 800;
    w.resolution.physical_height = 600;
    window = app.world().spawn(w, af::window::PrimaryWindow{});
  }

  app_framework::ecs::World& world() { return app.world(); }

  /// A shown viewport laid out over `rect` (logical pixels) of the window.
  app_framework::ecs::Entity viewport(const app_framework::tiles::Rect& rect,
                                      velkora_editor::viewport::ViewportCameraBinding binding = {},
                                      bool lock_aspect_ratio = false) {
    return world().spawn(velkora_editor::viewport::ViewportState{}, velkora_editor::view::ViewActive{},
                         velkora_editor::viewport::ViewportFrame{window, rect, lock_aspect_ratio}, binding);
  }
  /// An enabled, inactive camera rendering into the window, unclaimed.
  app_framework::ecs::Entity window_camera(std::optional<Eigen::Vector2f> aspect_size = std::nullopt) {
    app_framework::render::Camera camera;
    camera.target = app_framework::render::WindowTarget{window};
    camera.is_active = false;
    return world().spawn(camera, tarvenapp::visual::camera::CameraEnabled{true},
                         render_toolkit::spawn::camera::WindowCamera{std::nullopt, aspect_size});
  }
  void bind(app_framework::ecs::Entity viewport, app_framework::ecs::Entity camera) {
    world().insert(viewport, velkora_editor::viewport::ViewportCameraBinding{
                                 velkora_editor::viewport::ViewportCameraBinding::Direct{camera}});
  }
  void frame() { app.update(); }

  std::optional<app_framework::ecs::Entity> owner(app_framework::ecs::Entity camera) {
    return world().get<render_toolkit::spawn::camera::WindowCamera>(camera)->owner;
  }
  const app_framework::render::Camera& engine(app_framework::ecs::Entity camera) {
    return *world().get<app_framework::render::Camera>(camera);
  }
  const velkora_editor::viewport::ViewportCameraBinding& binding(app_framework::ecs::Entity viewport) {
    return *world().get<velkora_editor::viewport::ViewportCameraBinding>(viewport);
  }

  app_framework::app::App app;
  app_framework::ecs::Entity window;
};

}  // namespace tarvenapp_test
