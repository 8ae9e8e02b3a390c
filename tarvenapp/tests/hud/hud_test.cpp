// The HUD text: its template, the frame-rate counter over a manual clock and the text
// entity's placement.

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/ui/node.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/hud/hud_text.hpp"
#include "tarvenapp/hud/hud_view_plugin.hpp"
#include "tarvenapp/update/multibody_simulate_plugin.hpp"
#include "tarvensim/plugins/frame/frame_data.hpp"
#include "tarvensim_core/pipeline/constraints/report/solve_constraints_report.hpp"

namespace tarvenapp::hud {
namespace {

namespace af = app_framework;
using namespace std::chrono_literals;

/// A simulator with one world holding frame data (and a solve report when asked).
tarvensim::TarvenSim one_world(bool with_report) {
  tarvensim::TarvenSim sim;
  tarvensim::SceneInstance& instance = sim.instances.instances.emplace_back();
  tarvensim::plugins::frame::FrameData frame;
  frame.frame = 42;
  frame.mean_cost = 0.0012345F;
  instance.state.insert(std::move(frame));
  if (with_report) {
    tarvensim_core::pipeline::constraints::SolveConstraintsReport solve;
    solve.report.max_unilateral_iter = 12;
    solve.report.avg_unilateral_iter = 8.125F;
    solve.report.max_equality_iter = 3;
    solve.report.avg_equality_iter = 2.5F;
    instance.state.insert(std::move(solve));
  }
  return sim;
}

TEST(HudText, JoinsTheRateLineAndTheFirstWorldsBlock) {
  const std::string pad(12, ' ');
  FpsCounter counter;
  counter.fps = 58;
  struct Case {
    const char* name;
    const FpsCounter* counter;
    tarvensim::TarvenSim sim;
    std::string text;
  };
  Case cases[] = {
      {"nothing", nullptr, {}, ""},
      {"rate only before a scene", &counter, {}, "FPS: 58"},
      {"block without a report",
       nullptr,
       one_world(false),
       "nsteps: 42\nstep: 1.234 ms\niter_u: 0/0.00\niter_e: 0/0.00\n" + pad},
      {"rate and block",
       &counter,
       one_world(true),
       "FPS: 58\nnsteps: 42\nstep: 1.234 ms\niter_u: 12/8.12\niter_e: 3/2.50\n" + pad},
  };
  for (const Case& c : cases) EXPECT_EQ(hud_text(c.counter, c.sim), c.text) << c.name;

  // A world that has not stepped yet holds no frame data: no block.
  tarvensim::TarvenSim fresh;
  fresh.instances.instances.emplace_back();
  EXPECT_FALSE(simulation_block(fresh).has_value());
}

TEST(FpsCounter, ShowsZeroUntilSixtyFramesThenTheirRate) {
  struct Case {
    float delta;
    std::uint32_t fps;
  };
  for (const Case& c : {Case{1.0F / 60, 60}, Case{1.0F / 30, 30}, Case{0.021F, 47}, Case{0.0F, 0}}) {
    FpsCounter counter;
    for (int frame = 1; frame < 60; ++frame) counter.add_frame(c.delta);
    EXPECT_EQ(counter.fps, 0U) << c.delta;
    counter.add_frame(c.delta);
    EXPECT_EQ(counter.fps, c.fps) << c.delta;
    EXPECT_EQ(counter.frames, 0U);
    EXPECT_EQ(counter.elapsed, 0.0F);
  }
}

/// An app with the simulation frame (an empty simulator), the HUD, a manual clock of 1/60 s
/// and a 2-D camera unless asked otherwise.
struct HudApp {
  explicit HudApp(bool fps, bool camera = true) {
    app.add_plugins(af::app::TimePlugin{});
    app.world().resource<af::app::TimeUpdateStrategy>().manual_step =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(1.0 / 60));
    app.add_plugins(tarvenapp::update::MultibodySimulatePlugin{});
    if (camera) this->camera = app.world().spawn(af::render::Camera{});
    app.add_plugins(HudViewPlugin{fps});
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& [text] : af::ecs::query<af::ui::Text, af::ecs::With<Hud>>(app.world()).items())
      out.push_back(text.text);
    return out;
  }
  af::app::App app;
  af::ecs::Entity camera;
};

TEST(HudViewPlugin, ShowsFpsZeroForFiftyNineFramesAndSixtyAfterSixty) {
  HudApp hud(true);
  // The first update's clock step is the manual one too; 59 frames counted show 0.
  for (int frame = 1; frame <= 59; ++frame) {
    hud.app.update();
    ASSERT_EQ(hud.texts(), std::vector<std::string>{"FPS: 0"}) << frame;
  }
  hud.app.update();
  EXPECT_EQ(hud.texts(), std::vector<std::string>{"FPS: 60"});
}

TEST(HudViewPlugin, SpawnsOneTextTwentyPixelsInAndBelowTheViewportToolbarInTheFirstTwoDCamerasTarget) {
  HudApp hud(false);
  // A 3-D camera does not count.
  hud.app.world().insert(hud.app.world().spawn(af::render::Camera{}), af::render::Camera3d{});
  hud.app.update();
  const auto items =
      af::ecs::query<std::tuple<af::ui::Node, af::ui::UiTargetCamera>, af::ecs::With<Hud>>(hud.app.world()).items();
  ASSERT_EQ(items.size(), 1U);
  const auto& [node, target] = items.front();
  EXPECT_EQ(node.position_type, af::ui::PositionType::Absolute);
  // The toolbar strip ends 12 + 32 + 16 = 60 below the top.
  EXPECT_EQ(std::get<af::ui::Px>(node.top).value, 60.0F);
  EXPECT_EQ(std::get<af::ui::Px>(node.left).value, 20.0F);
  EXPECT_EQ(target.camera, hud.camera);
  const auto [text] = af::ecs::query<af::ui::Text, af::ecs::With<Hud>>(hud.app.world()).single();
  EXPECT_EQ(text.font_size, 15.0F);
  EXPECT_EQ(text.line_height, 1.0F);
  EXPECT_EQ(text.weight, af::ui::FontWeight::Normal);
  // Without the switch there is no counter and, before a scene, no text.
  EXPECT_FALSE(hud.app.world().contains_resource<FpsCounter>());
  EXPECT_EQ(text.text, "");
}

TEST(HudViewPlugin, WithoutATwoDCameraStartUpFaults) {
  HudApp hud(true, false);
  hud.app.world().insert(hud.app.world().spawn(af::render::Camera{}), af::render::Camera3d{});
  try {
    hud.app.update();
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "No camera found for hud text");
  }
}

}  // namespace
}  // namespace tarvenapp::hud
