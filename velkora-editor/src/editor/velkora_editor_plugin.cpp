/*
 * Wires the editor into an app and draws it in the GUI pass. The plugin fills the world with
 * registries and settings, then schedules one system that turns the stored layout into a workspace
 * after startup and one that feeds queued commands to that workspace and draws the window chrome.
 * Both systems take the GUI state out of the Editor resource through a guard, so the world can be
 * handed on mutably beside it.
 */
#include "velkora_editor/editor/velkora_editor_plugin.hpp"

#include <vector>

#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/ecs/named_resource.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/gui/user_textures.hpp"
#include "app_framework/reflect/app_type_registry.hpp"
#include "tarven_log/log.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"
#include "velkora_editor/editor/update_modes.hpp"
#include "velkora_editor/editor/viewer_commands.hpp"
#include "velkora_editor/inspector/inspector.hpp"
#include "velkora_editor/toolbar/playback.hpp"
#include "velkora_editor/toolbar/toolbar.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/view/view_registry.hpp"
#include "velkora_editor/viewport/viewport.hpp"
#include "velkora_editor/window_chrome/window_chrome.hpp"

namespace velkora_editor::editor {

namespace af = app_framework;
namespace ecs = af::ecs;

namespace {

/// Takes the GUI state out of Editor for the guard's life and puts it back, also when
/// drawing faults.
class TakenGui {
 public:
  // The reset matters because a moved-from optional still counts as holding a value. Once emptied,
  // a second take during the guard's life faults with `missing`.
  TakenGui(ecs::World& world, const char* missing) : world_(world) {
    std::optional<EditorGui>& gui = ecs::named_resource<Editor>(world).gui;
    if (!gui) tarven_utils::fault(missing);
    gui_.emplace(std::move(*gui));
    gui.reset();
  }
  // Looks Editor up again by type, so that resource must still be in the world when the guard
  // dies.
  ~TakenGui() { ecs::named_resource<Editor>(world_).gui = std::move(gui_); }
  TakenGui(const TakenGui&) = delete;
  TakenGui& operator=(const TakenGui&) = delete;

  EditorGui& operator*() { return *gui_; }
  EditorGui* operator->() { return &*gui_; }

 private:
  ecs::World& world_;
  std::optional<EditorGui> gui_;
};

}  // namespace

// Runs in PostStartup because each view named in the layout must be registered by then; an unknown
// identity ends in a fault.
void finalize_editor(ecs::World& world) {
  TakenGui gui(world, "missing EditorGui during finalize");
  auto built = workspace::ViewerWorkspace::from_layout(gui->layout, world);
  if (!built)
    tarven_utils::fault("every default ViewerLayout ViewIdentity should be registered: " + built.error().debug_text());
  gui->workspace = std::move(*built);
}

void main_gui(ecs::World& world) {
  const std::vector<ecs::Entity> contexts =
      ecs::query<ecs::Entity, ecs::With<af::gui::GuiContext>, ecs::With<af::gui::PrimaryGuiContext>>(world).entities();
  // Without exactly one primary context and the user textures the pass ends before anything is
  // taken, so queued commands wait for a later pass.
  if (contexts.size() != 1 || !world.contains_resource<af::gui::GuiUserTextures>()) return;
  TakenGui gui(world, "missing gui");
  std::vector<workspace::ViewerCommand> commands = std::move(ecs::named_resource<ViewerCommands>(world).commands);
  // A moved-from vector has unspecified contents, hence the explicit clear. Commands pushed during
  // drawing collect here for the next pass.
  ecs::named_resource<ViewerCommands>(world).commands.clear();
  for (workspace::ViewerCommand& command : commands) {
    // Without a workspace the command is dropped with a warning, not kept for later.
    if (gui->workspace)
      gui->workspace->queue(std::move(command));
    else
      TARVEN_LOG_WARN("velkora_editor::log", "failed to queue a Viewer command without a runtime workspace");
  }
  window_chrome::show(world, *gui);
}

void VelkoraEditorPlugin::build(af::app::App& app) {
  af::app::add_plugin_if_not(app, af::gui::GuiPlugin{});
  app.add_plugins(style);
  app.add_plugins(window_chrome::WindowChromePlugin{});
  ecs::World& world = app.world();
  world.init_resource<add_panel::AddPanelRegistry>();
  world.init_resource<inspector::InspectorControls>();
  world.init_resource<view::ViewRegistry>();
  world.init_resource<toolbar::EditorToolbarRegistry>();
  toolbar::register_editor_toolbar_item<toolbar::PlaybackToolbarItem>(app);
  view::register_view_markers(af::reflect::init_type_registry(world).write().registry);
  world.init_resource<ViewerCommands>();
  world.insert_resource(EditorDebugOptions{debug});
  world.insert_resource(layout.options);
  view::register_view<viewport::Viewport>(app);
  app.add_systems(af::app::PostStartup, af::app::system("finalize_editor", finalize_editor));
  app.add_systems(af::gui::GuiPrimaryContextPass, af::app::system("main_gui", main_gui));
  // Relies on init_resource above having put the registry into the world.
  ecs::named_resource<toolbar::EditorToolbarRegistry>(world).visible = show_toolbar;
  world.insert_resource(loop_settings(play_state));
  Editor editor;
  // Both systems scheduled above fault on an empty gui, so it is filled before Editor enters the
  // world.
  editor.gui.emplace(layout);
  editor.play_state = play_state;
  world.insert_resource(std::move(editor));
}

}  // namespace velkora_editor::editor
