#include "tarvenapp/perfvis/perfvis_plugin.hpp"

#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/app/system_param.hpp"
#include "app_framework/gizmos/config.hpp"
#include "app_framework/gizmos/gizmo_buffer.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/input/button_input.hpp"
#include "app_framework/input/keyboard.hpp"
#include "perfvis_window.hpp"
#include "tarvenapp/perfvis/island_perf.hpp"
#include "tarvenapp/update/schedules.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/toolbar/playback.hpp"

namespace tarvenapp::perfvis {

namespace {

namespace af = app_framework;
using velkora_editor::editor::PlayState;
using DefaultGizmos = af::gizmos::Gizmos<af::gizmos::DefaultGizmoConfigGroup>;

bool running(PlayState state, bool paused) { return state == PlayState::Playing && !paused; }

/// Left Ctrl+P while the simulation runs opens the window with a detection pending.
void handle_hotkey(af::app::Res<af::input::ButtonInput<af::input::KeyCode>> keys,
                   af::app::ResMut<PerfVisSettings> settings, af::app::Res<velkora_editor::editor::Editor> editor) {
  using af::input::KeyCode;
  if (!keys->just_pressed_while(KeyCode::KeyP, KeyCode::ControlLeft)) return;
  if (!running(editor->play_state, editor->paused)) return;
  settings->enabled = true;
  settings->detect = true;
}

/// A pending detection replaces the report and pauses a running simulation, so that
/// the outlined islands stay where they were measured.
void update_perf_report(af::app::ResMut<PerfVisSettings> settings, af::app::Res<tarvensim::TarvenSim> sim,
                        af::app::ResMut<IslandPerfReport> report, velkora_editor::toolbar::EditorAppCtrlParams playback) {
  if (!settings.read().enabled || !settings.read().detect) return;
  report->islands = analysis_bad_perf_islands(*sim, settings.read().threshold_ms);
  settings->detect = false;
  if (running(playback.play_state(), playback.paused())) playback.invert_pause_state();
}

/// A red wire box around each listed island, its bounding box grown by 0.1 on every
/// side. An island without bounded colliders has an empty box (min above max) and no
/// outline.
void update_perception_visualization(af::app::Res<PerfVisSettings> settings, af::app::Res<IslandPerfReport> report,
                                     af::app::ResMut<DefaultGizmos> gizmos) {
  if (!settings->enabled) return;
  constexpr float kMargin = 0.1f;
  const af::gizmos::LinearRgba red = af::gizmos::LinearRgba::from_srgba({1.0f, 0.0f, 0.0f, 0.8f});
  for (const IslandPerf& island : report->islands) {
    if ((island.aabb_min.array() > island.aabb_max.array()).any()) continue;
    const Eigen::Vector3f min = island.aabb_min.array() - kMargin, max = island.aabb_max.array() + kMargin;
    gizmos->cuboid((max - min) / 2.0f, Eigen::Isometry3f(Eigen::Translation3f((min + max) / 2.0f)), red);
  }
}

}  // namespace

void PerfVisPlugin::build(af::app::App& app) {
  app.init_resource<PerfVisSettings>();
  app.init_resource<IslandPerfReport>();
  app.add_systems(af::app::Update, af::app::system("tarvenapp::perfvis::handle_hotkey", &handle_hotkey));
  app.add_systems(update::PostMultibodyUpdate,
                  af::app::chain(af::app::system("tarvenapp::perfvis::update_perf_report", &update_perf_report),
                                 af::app::system("tarvenapp::perfvis::update_perception_visualization",
                                                 &update_perception_visualization)));
  app.add_systems(af::gui::GuiPrimaryContextPass,
                  af::app::system("tarvenapp::perfvis::show_perfvis_window", &show_perfvis_window));
}

}  // namespace tarvenapp::perfvis
