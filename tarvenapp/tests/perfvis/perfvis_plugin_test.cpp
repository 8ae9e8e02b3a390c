// The performance analysis in an app with the simulation frame: left Ctrl+P while the
// editor plays, the detection that pauses the humanoid, and the red outlines.

#include "tarvenapp/perfvis/perfvis_plugin.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_framework/gizmos/config.hpp"
#include "app_framework/gizmos/gizmo_buffer.hpp"
#include "app_framework/gizmos/gizmo_plugin.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/window/update_mode.hpp"
#include "support/sim_app.hpp"
#include "support/sim_models.hpp"
#include "support/sim_state.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarvenapp/perfvis/island_perf.hpp"
#include "tarvensim_core/pipeline/constraints/report/constraints_report_model.hpp"

namespace tarvenapp::perfvis::plugin_test {
namespace {

namespace af = app_framework;
using af::input::KeyCode;
using velkora_editor::editor::Editor;
using velkora_editor::editor::PlayState;
using DefaultGizmos = af::gizmos::Gizmos<af::gizmos::DefaultGizmoConfigGroup>;

/// The humanoid standing on its floor, its solve reports switched on or off.
tarvensim::TarvenSim humanoid(bool reports) {
  tarvensim_core::model::Model model = tarvenapp_test::humanoid_model();
  // The pointer is dereferenced unchecked, so the humanoid model has to carry a
  // `ConstraintsReportModel`. The switch is set before the model is moved into the simulation.
  model.store_mut().try_get_mut<tarvensim_core::pipeline::constraints::ConstraintsReportModel>()->enabled = reports;
  return tarvenapp_test::sim_of(std::move(model));
}

/// The simulation frame with keyboard input, gizmos, the editor in (state, paused) and
/// the performance analysis.
struct PerfApp : tarvenapp_test::SimApp {
  PerfApp(PlayState state, bool paused, bool reports = true) : SimApp(humanoid(reports)) {
    app.add_plugins(af::input::InputPlugin{});
    app.add_plugins(af::gizmos::GizmoPlugin{});
    app.insert_resource(tarvenapp_test::editor(state, paused));
    app.insert_resource(af::window::WindowLoopSettings::game());
    app.add_plugins(PerfVisPlugin{});
    // A bare entity, needed only because every keyboard message names the window it came from.
    window = app.world().spawn_empty();
  }
  void key(KeyCode code, af::input::ButtonState state) {
    app.world().resource<af::ecs::Messages<af::input::KeyboardInput>>().write({code, std::monostate{}, state, window});
  }
  /// A frame in which `keys` go down (and stay down).
  void press(std::initializer_list<KeyCode> keys) {
    // All messages are written before the single update, so the keys go down in the same frame. To
    // have one key held before another, call `press` once for each.
    for (const KeyCode code : keys) key(code, af::input::ButtonState::Pressed);
    app.update();
  }
  void release_all() {
    // Releases every key these tests use, whether or not it is down, so that a later `press`
    // starts from keys that are up.
    for (const KeyCode code : {KeyCode::ControlLeft, KeyCode::ControlRight, KeyCode::KeyP})
      key(code, af::input::ButtonState::Released);
    app.update();
  }
  const PerfVisSettings& settings() { return app.world().resource<PerfVisSettings>(); }
  const std::vector<IslandPerf>& report() { return app.world().resource<IslandPerfReport>().islands; }
  const Editor& editor() { return app.world().resource<Editor>(); }

  af::ecs::Entity window;
};

TEST(PerfVisPlugin, CtrlPWhilePlayingDetectsOnceAndPausesTheSimulation) {
  PerfApp perf(PlayState::Playing, false);
  perf.frames(3);
  // 1e-6 ms is one nanosecond, low enough that practically any solved island counts as expensive,
  // whatever the speed of the machine.
  perf.app.world().resource<PerfVisSettings>().threshold_ms = 1e-6;
  const std::uint32_t before = tarvenapp_test::steps_of(perf.instance());
  // Ctrl goes down a frame before P, so the shortcut has to accept a Ctrl that is already held.
  perf.press({KeyCode::ControlLeft});
  perf.press({KeyCode::KeyP});
  EXPECT_TRUE(perf.settings().enabled);
  EXPECT_FALSE(perf.settings().detect) << "the detection ran in the same frame";
  EXPECT_TRUE(perf.editor().paused);
  EXPECT_TRUE(perf.instance().paused) << "the editor's pause reaches the world";
  const std::uint32_t at_detection = tarvenapp_test::steps_of(perf.instance());
  // The simulation was still stepping up to the detection, so the unchanged count checked further
  // down is the effect of the pause.
  EXPECT_GT(at_detection, before);
  // The humanoid's feet touch the floor: islands to list. Paused, the world keeps the
  // solve the report was made from.
  const std::vector<IslandPerf> listed = perf.report();
  EXPECT_FALSE(listed.empty());
  perf.release_all();
  perf.frames(3);
  EXPECT_EQ(tarvenapp_test::steps_of(perf.instance()), at_detection);
  // `report()` returns a reference into the world, while `listed` is a copy made before the extra
  // frames. A reference there would compare the report with itself.
  EXPECT_EQ(perf.report(), listed);
  // A fresh analysis gives the same list only because the paused world still holds the same solve.
  EXPECT_EQ(analysis_bad_perf_islands(perf.sim(), 1e-6), listed);
}

TEST(PerfVisPlugin, CtrlPWhileStoppedOrPausedOrWithoutLeftCtrlDoesNothing) {
  struct Case {
    const char* name;
    PlayState state;
    bool paused;
    std::vector<KeyCode> keys;
  };
  const Case cases[] = {
      {"stopped", PlayState::Editor, false, {KeyCode::ControlLeft, KeyCode::KeyP}},
      {"paused", PlayState::Playing, true, {KeyCode::ControlLeft, KeyCode::KeyP}},
      {"P alone", PlayState::Playing, false, {KeyCode::KeyP}},
      {"right Ctrl", PlayState::Playing, false, {KeyCode::ControlRight, KeyCode::KeyP}},
  };
  for (const Case& c : cases) {
    PerfApp perf(c.state, c.paused);
    // One key per frame in the listed order, as in the successful case above, so only the play
    // state or the missing left Ctrl can make the difference.
    for (const KeyCode code : c.keys) perf.press({code});
    EXPECT_FALSE(perf.settings().enabled) << c.name;
    EXPECT_FALSE(perf.settings().detect) << c.name;
    // Compared with the case's own starting value: the paused case must stay paused and the others
    // must stay unpaused.
    EXPECT_EQ(perf.editor().paused, c.paused) << c.name;
  }
}

TEST(PerfVisPlugin, WithoutASolveReportEachDetectionWarnsOnceListsNothingAndStillPauses) {
  // The third argument switches the solve reports off in the model, leaving the analysis nothing
  // to read.
  PerfApp perf(PlayState::Playing, false, false);
  tarven_log_testing::LogCapture log(spdlog::level::warn);
  perf.press({KeyCode::ControlLeft, KeyCode::KeyP});
  // The keys stay down through these frames, so the single warning counted below also shows that
  // holding the shortcut does not detect again.
  perf.frames(2);
  EXPECT_TRUE(perf.report().empty());
  EXPECT_TRUE(perf.editor().paused);
  const std::string warning = "No SolveConstraintsReport found for performance analysis";
  EXPECT_EQ(tarvenapp_test::count_of(log.text(), warning), 1);
  // Closed, played on and opened again: a second detection.
  perf.release_all();
  perf.app.world().resource<PerfVisSettings>().enabled = false;
  // The first detection left the editor paused, and the shortcut is ignored while paused, so the
  // pause has to be lifted before the second press.
  perf.app.world().resource<Editor>().paused = false;
  perf.press({KeyCode::ControlLeft, KeyCode::KeyP});
  // The capture keeps its earlier text, so two means one warning from each detection.
  EXPECT_EQ(tarvenapp_test::count_of(log.text(), warning), 2);
}

TEST(PerfVisPlugin, WhileOpenEachListedIslandIsARedBoxGrownByATenthOnEverySide) {
  PerfApp perf(PlayState::Editor, false);
  IslandPerf island;
  island.aabb_min = {0, 0, 0};
  island.aabb_max = {1, 2, 3};
  // An island without bounded colliders keeps the empty box the solver starts from.
  IslandPerf unbounded;
  // Minimum above maximum on every axis, the inverted box that remains when no collider has
  // widened it.
  unbounded.aabb_min = Eigen::Vector3f::Constant(std::numeric_limits<float>::max());
  unbounded.aabb_max = -unbounded.aabb_min;
  perf.app.world().resource<IslandPerfReport>().islands = {island, unbounded};
  perf.app.world().resource<PerfVisSettings>().enabled = true;
  perf.app.update();
  const std::vector<af::gizmos::GizmoSegment> segments = perf.app.world().resource<DefaultGizmos>().segments();
  // One box has 12 edges, so the inverted box must contribute no segments at all.
  ASSERT_EQ(segments.size(), 12u);
  // Starting from +infinity and -infinity, the first segment replaces both bounds. `min` has to be
  // declared first because `max` is made from it.
  Eigen::Vector3f min = Eigen::Vector3f::Constant(INFINITY), max = -min;
  for (const auto& segment : segments) {
    EXPECT_EQ(segment.start_color, (af::gizmos::LinearRgba{1.0f, 0.0f, 0.0f, 0.8f}));
    min = min.cwiseMin(segment.start).cwiseMin(segment.end);
    max = max.cwiseMax(segment.start).cwiseMax(segment.end);
  }
  EXPECT_TRUE(min.isApprox(Eigen::Vector3f(-0.1f, -0.1f, -0.1f), 1e-6f)) << min.transpose();
  // The growth is a fixed 0.1 per side, not a share of the size: the edge of length 3 ends at 3.1,
  // where a tenth of its length would give 3.3.
  EXPECT_TRUE(max.isApprox(Eigen::Vector3f(1.1f, 2.1f, 3.1f), 1e-6f)) << max.transpose();
  perf.app.world().resource<PerfVisSettings>().enabled = false;
  perf.app.update();
  EXPECT_TRUE(perf.app.world().resource<DefaultGizmos>().empty()) << "closed: no outlines";
  // Both entries count, including the one that was never drawn, so drawing and closing leave the
  // list untouched.
  EXPECT_EQ(perf.report().size(), 2u) << "the report stays";
}

}  // namespace
}  // namespace tarvenapp::perfvis::plugin_test
