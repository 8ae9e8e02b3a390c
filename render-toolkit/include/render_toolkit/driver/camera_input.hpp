#pragma once

// Which camera mouse and keyboard input goes to, and whether it may go to a camera at
// all. With the editor, input goes to the camera of the viewport the user works in (the
// input owner; for the wheel, the hovered one); without it, to the only camera there is.
// The GUI's wishes (GuiWantsInput of the primary GUI context) come first either way.
//
// The camera drivers' input systems run in CameraInputSystemSet, after the GUI passes
// (so they see this frame's wishes) and before the pan/orbit controller (which applies
// their changes in the same frame).

#include <optional>
#include <tuple>
#include <vector>

#include "app_framework/app/plugin.hpp"
#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/window/window.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"

namespace render_toolkit::driver::camera_input {

inline constexpr const char* CameraInputSystemSet = "CameraInputSystemSet";

/// The editor's drawn viewports: the camera each shows, whether the pointer is over it
/// and whether it owns input.
using ActiveViewportInput =
    app_framework::ecs::Query<std::tuple<velkora_editor::viewport::ViewportCameraBinding,
                                         app_framework::ecs::Maybe<velkora_editor::view::ViewHovered>,
                                         app_framework::ecs::Maybe<velkora_editor::view::ViewInputOwner>>,
                              app_framework::ecs::With<velkora_editor::viewport::ViewportState>,
                              app_framework::ecs::With<velkora_editor::view::ViewActive>>;

/// The gate, as a system parameter. It only reads. `hovered` picks the viewport under
/// the pointer (true) or the one owning input (false).
class CameraInputGateParam {
public:
  using PrimaryWindows = app_framework::ecs::Query<app_framework::window::Window,
                                                   app_framework::ecs::With<app_framework::window::PrimaryWindow>>;
  using PrimaryGuiContexts =
      app_framework::ecs::Query<app_framework::ecs::Entity, app_framework::ecs::With<app_framework::gui::PrimaryGuiContext>>;
  using WindowCameras =
      app_framework::ecs::Query<app_framework::ecs::Entity, app_framework::ecs::With<spawn::camera::WindowCamera>>;

  CameraInputGateParam(PrimaryWindows windows, PrimaryGuiContexts gui_contexts,
                       const app_framework::gui::GuiWantsInput* gui_wants, bool editor, ActiveViewportInput viewports,
                       WindowCameras window_cameras);

  /// The camera of the one matching viewport, when it still exists and is a window
  /// camera; none without a match, with two, or with an unbound binding.
  std::optional<app_framework::ecs::Entity> resolve_input_camera(bool hovered) const;
  /// A drag start (hovered = false) or a wheel step (true) may reach the scene camera.
  bool allows_pointer(bool hovered) const;
  bool allows_keyboard() const;

  /// The driver's item for the input camera: with the editor, the resolved camera's;
  /// without, the item of the only camera `cameras` matches.
  template <class Data, class... Filters>
  std::optional<typename app_framework::ecs::Query<Data, Filters...>::Item> get_input_camera(
      bool hovered, const app_framework::ecs::Query<Data, Filters...>& cameras) const {
    if (editor_) {
      const std::optional<app_framework::ecs::Entity> camera = resolve_input_camera(hovered);
      if (!camera) return std::nullopt;
      return cameras.get(*camera);
    }
    const std::vector<app_framework::ecs::Entity> matched = cameras.entities();
    if (matched.size() != 1) return std::nullopt;
    return cameras.get(matched.front());
  }

private:
  bool single_gui_context() const { return gui_contexts_.count() == 1; }
  app_framework::gui::GuiWantsInput gui_wants() const { return gui_wants_ ? *gui_wants_ : app_framework::gui::GuiWantsInput{}; }

  PrimaryWindows windows_;
  PrimaryGuiContexts gui_contexts_;
  const app_framework::gui::GuiWantsInput* gui_wants_;
  bool editor_;
  ActiveViewportInput viewports_;
  WindowCameras window_cameras_;
};

/// Places CameraInputSystemSet in PostUpdate: after the GUI passes, before the
/// pan/orbit controller's set.
class CameraInputPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace render_toolkit::driver::camera_input

template <>
struct app_framework::app::ParamTrait<render_toolkit::driver::camera_input::CameraInputGateParam> : StatelessParam {
  static render_toolkit::driver::camera_input::CameraInputGateParam get(ecs::World& world, State&,
                                                                        const SystemMeta& meta) {
    using Gate = render_toolkit::driver::camera_input::CameraInputGateParam;
    return Gate(Gate::PrimaryWindows(world, meta.last_run, meta.this_run),
                Gate::PrimaryGuiContexts(world, meta.last_run, meta.this_run), world.get_resource<gui::GuiWantsInput>(),
                world.contains_resource<velkora_editor::editor::Editor>(),
                render_toolkit::driver::camera_input::ActiveViewportInput(world, meta.last_run, meta.this_run),
                Gate::WindowCameras(world, meta.last_run, meta.this_run));
  }
};

TARVEN_TYPE_NAME(render_toolkit::driver::camera_input::CameraInputPlugin,
                 "render_toolkit::driver::camera_input::CameraInputPlugin");
