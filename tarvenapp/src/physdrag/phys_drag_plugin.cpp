/*
 * Registers the mouse drag: its shared resources, its target message and three systems that run in
 * Update while the editor plays. The chain fixes their order, so a press, the target computed from
 * it and the write into the simulation can all happen within one frame.
 */
#include "app_framework/app/app.hpp"
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/system_config.hpp"
#include "drag_systems.hpp"
#include "velkora_editor/editor/editor.hpp"

namespace tarvenapp::physdrag {

namespace af = app_framework;

namespace {

constexpr const char* kDragSystems = "tarvenapp::physdrag::PhysDragSystems";

/// The editor plays: the simulation runs, so a drag has something to pull. Without an
/// editor nothing plays.
af::app::Condition editor_playing() {
  // Only play_state is looked at, not the editor's separate paused flag, so a paused but playing
  // simulation still meets the condition.
  return af::app::condition("editor_playing", [](std::optional<af::app::Res<velkora_editor::editor::Editor>> editor) {
    return editor && (*editor)->play_state == velkora_editor::editor::PlayState::Playing;
  });
}

}  // namespace

void PhysDragPlugin::build(af::app::App& app) {
  app.insert_resource(PhysDragger{});
  app.init_resource<DesktopDragState>();
  app.add_message<DragTargetEvent>();
  // The condition belongs to the set, so a system added without in_set would run whether or not
  // the editor plays.
  app.configure_set(af::app::Update, af::app::set(kDragSystems).run_if(editor_playing()));
  app.add_systems(af::app::Update,
                  af::app::chain(af::app::system("tarvenapp::physdrag::desktop_drag_input_system", &desktop_drag_input_system)
                                     .in_set(kDragSystems),
                                 af::app::system("tarvenapp::physdrag::desktop_drag_update_system", &desktop_drag_update_system)
                                     .in_set(kDragSystems),
                                 af::app::system("tarvenapp::physdrag::phys_drag_system", &phys_drag_system)
                                     .in_set(kDragSystems)));
}

}  // namespace tarvenapp::physdrag
