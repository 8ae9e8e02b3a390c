#pragma once

// What the window camera sync reads and writes in one run: the viewports, the ones that
// changed, lost a marker or were removed, the windows and their new sizes, and the
// window cameras (cameras that render into the window and carry `CameraEnabled`).

#include <cstddef>
#include <optional>
#include <tuple>
#include <vector>

#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/ecs/removed_components.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/window/window.hpp"
#include "app_framework/window/window_messages.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarvenapp/visual/camera/camera_enabled.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"

namespace tarvenapp::ui::camera {

/// Every viewport: where it lies (if laid out), its binding and whether it is shown.
using ViewportOutput = app_framework::ecs::Query<
    std::tuple<app_framework::ecs::Entity, app_framework::ecs::Maybe<velkora_editor::viewport::ViewportFrame>,
               velkora_editor::viewport::ViewportCameraBinding, app_framework::ecs::Maybe<velkora_editor::view::ViewActive>>,
    app_framework::ecs::With<velkora_editor::viewport::ViewportState>>;

/// Viewports whose frame or binding changed, or that were shown or made, since the last run.
struct ChangedViewportQueries {
  app_framework::ecs::Query<app_framework::ecs::Entity, app_framework::ecs::With<velkora_editor::viewport::ViewportState>,
                            app_framework::ecs::Changed<velkora_editor::viewport::ViewportFrame>>
      frames;
  app_framework::ecs::Query<app_framework::ecs::Entity, app_framework::ecs::With<velkora_editor::viewport::ViewportState>,
                            app_framework::ecs::Changed<velkora_editor::viewport::ViewportCameraBinding>>
      bindings;
  app_framework::ecs::Query<app_framework::ecs::Entity, app_framework::ecs::With<velkora_editor::viewport::ViewportState>,
                            app_framework::ecs::Added<velkora_editor::view::ViewActive>>
      shown;
  app_framework::ecs::Query<app_framework::ecs::Entity, app_framework::ecs::Added<velkora_editor::viewport::ViewportState>> made;
};

/// The window cameras, with the change state of their switch and claim.
using WindowCameraData = app_framework::ecs::Query<
    std::tuple<app_framework::ecs::Entity, app_framework::ecs::Ref<visual::camera::CameraEnabled>,
               app_framework::ecs::Mut<app_framework::render::Camera>,
               app_framework::ecs::Mut<render_toolkit::spawn::camera::WindowCamera>>>;

using Windows = app_framework::ecs::Query<std::tuple<app_framework::ecs::Entity, app_framework::window::Window>>;
using PrimaryWindows =
    app_framework::ecs::Query<app_framework::ecs::Entity, app_framework::ecs::With<app_framework::window::PrimaryWindow>>;

struct WindowCameraSyncParams {
  app_framework::ecs::Commands commands;
  ViewportOutput viewports;
  ChangedViewportQueries changed;
  app_framework::ecs::RemovedComponents<velkora_editor::view::ViewActive> hidden;
  app_framework::ecs::RemovedComponents<velkora_editor::viewport::ViewportState> removed;
  app_framework::ecs::RemovedComponents<velkora_editor::viewport::ViewportFrame> unframed;
  Windows windows;
  PrimaryWindows primary_windows;
  /// None while the message type is not registered (an application without windows).
  std::optional<app_framework::app::MessageReader<app_framework::window::WindowResized>> resized_windows;
  std::optional<app_framework::app::MessageReader<app_framework::window::WindowScaleFactorChanged>>
      scale_changed_windows;
  WindowCameraData cameras;
};

}  // namespace tarvenapp::ui::camera

template <>
struct app_framework::app::ParamTrait<tarvenapp::ui::camera::WindowCameraSyncParams> {
  struct State {
    ecs::CommandQueue queue;
    std::size_t resized_cursor = 0;
    std::size_t scale_cursor = 0;
  };
  static State init(ecs::World&) { return {}; }
  static const char* missing(const ecs::World&) { return nullptr; }
  static tarvenapp::ui::camera::WindowCameraSyncParams get(ecs::World& world, State& state, const SystemMeta& meta) {
    const ecs::Tick last = meta.last_run, now = meta.this_run;
    return {ecs::Commands(world, state.queue),
            {world, last, now},
            {{world, last, now}, {world, last, now}, {world, last, now}, {world, last, now}},
            {world, last, now},
            {world, last, now},
            {world, last, now},
            {world, last, now},
            {world, last, now},
            reader<window::WindowResized>(world, state.resized_cursor),
            reader<window::WindowScaleFactorChanged>(world, state.scale_cursor),
            {world, last, now}};
  }
  static void apply(ecs::World& world, State& state) { state.queue.apply(world); }

 private:
  template <class T>
  static std::optional<MessageReader<T>> reader(ecs::World& world, std::size_t& cursor) {
    const auto* messages = world.get_resource<ecs::Messages<T>>();
    if (messages == nullptr) return std::nullopt;
    return MessageReader<T>(*messages, cursor);
  }
};
