#pragma once

// Playback: run, pause and single-step the simulation. EditorAppCtrlParams is the system
// parameter for it (its events wait in its commands until the system's are applied);
// EditorApp does the same on a world held exclusively, delivering events at once;
// PlaybackToolbarItem is the toolbar's ▶ ⏸ ⏭ with Space and F10.

#include <optional>
#include <string_view>

#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/window/update_mode.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/toolbar/toolbar.hpp"

namespace velkora_editor::toolbar {

class EditorAppCtrlParams {
 public:
  EditorAppCtrlParams(app_framework::ecs::Mut<editor::Editor> editor,
                      app_framework::ecs::Mut<app_framework::window::WindowLoopSettings> update_mode,
                      app_framework::ecs::Commands commands)
      : editor_(editor), update_mode_(update_mode), commands_(commands) {}

  /// For `world`, queueing into `queue`; none without Editor or WindowLoopSettings.
  static std::optional<EditorAppCtrlParams> for_world(app_framework::ecs::World& world,
                                                      app_framework::ecs::CommandQueue& queue);

  editor::PlayState play_state() const { return editor_.read().play_state; }
  bool paused() const { return editor_.read().paused; }

  /// Playing ⇄ Editor with the matching update mode; queues PlayStateChanged.
  void invert_play_state();
  /// Flips `paused`; queues PauseStateChanged. The update mode stays.
  void invert_pause_state();
  /// Playing → Editor as invert_play_state does; false, changing nothing, when already
  /// in Editor. `paused` stays.
  bool stop_play();

 private:
  void set_play_state(editor::PlayState state);

  app_framework::ecs::Mut<editor::Editor> editor_;
  app_framework::ecs::Mut<app_framework::window::WindowLoopSettings> update_mode_;
  app_framework::ecs::Commands commands_;
};

/// The playback operations on a world held exclusively; events are delivered before
/// they return.
class EditorApp {
 public:
  explicit EditorApp(app_framework::ecs::World& world) : world_(world) {}

  /// Faults "editor control params should be valid" without Editor or WindowLoopSettings.
  void invert_play_state();
  /// While playing: pauses (PauseStateChanged, no log line) unless paused, then
  /// StepNextFrame; true. In Editor: false, nothing changes. Faults naming Editor.
  bool next_frame();

 private:
  app_framework::ecs::World& world_;
};

class PlaybackToolbarItem final : public EditorToolbarItem {
 public:
  std::string_view id() const override { return "editor_playback"; }
  std::string_view group() const override { return "simulation"; }
  void draw(app_framework::ecs::World& world) const override;
};

}  // namespace velkora_editor::toolbar

template <>
struct app_framework::app::ParamTrait<velkora_editor::toolbar::EditorAppCtrlParams> {
  using State = ecs::CommandQueue;
  static State init(ecs::World&) { return {}; }
  static const char* missing(const ecs::World& world) {
    if (!world.contains_resource<velkora_editor::editor::Editor>() ||
        !world.contains_resource<window::WindowLoopSettings>())
      return kMissingResource;
    return nullptr;
  }
  static velkora_editor::toolbar::EditorAppCtrlParams get(ecs::World& world, State& queue, const SystemMeta& meta) {
    StatelessParam::State none;
    return {ParamTrait<ResMut<velkora_editor::editor::Editor>>::get(world, none, meta),
            ParamTrait<ResMut<window::WindowLoopSettings>>::get(world, none, meta), ecs::Commands(world, queue)};
  }
  static void apply(ecs::World& world, State& queue) { queue.apply(world); }
};

TARVEN_TYPE_NAME(velkora_editor::toolbar::PlaybackToolbarItem, "velkora_editor::toolbar::PlaybackToolbarItem");
