// The scene-switch overlay driven by load and spawn events on a bare app with a manual
// clock of 1/60 s and one 2-D camera.

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/ui/node.hpp"
#include "app_framework/window/update_mode.hpp"
#include "support/compiled_scene.hpp"
#include "tarvenapp_testing/spawn_app.hpp"
#include "tarvenapp/event/scene_load_event.hpp"
#include "tarvenapp/event/scene_spawned_event.hpp"
#include "tarvenapp/scene_progress/scene_switch_progress.hpp"
#include "tarvenapp/scene_progress/spawn_with_progress.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarvenapp_test {

using namespace tarvenapp_testing;
namespace {

namespace af = app_framework;
namespace sp = tarvenapp::scene_progress;
using tarvenapp::event::SceneLoadEvent;
using tarvenapp::event::SceneLoadFailed;
using tarvenapp::event::SceneLoadStage;

// Events go in through load(), fail() and spawned(), and results come back from the state resource
// and the marked overlay entities. A trigger changes the state at once, but bar, texts and
// visibility follow only in app.update(), so tests run frames() before they read the overlay.
class SceneProgress : public ::testing::Test {
protected:
  void SetUp() override {
    // The time plugin goes in first because the next statement looks up TimeUpdateStrategy, which
    // has to exist by then.
    app.add_plugins(af::app::TimePlugin{});
    // Rounded up on purpose: 27 steps add up to 450'000'009 ns and so reach 0.45 s, while 27 steps
    // of 16'666'666 ns would stop at 449'999'982 ns and put off the hiding by a frame.
    app.world().resource<af::app::TimeUpdateStrategy>().manual_step = std::chrono::nanoseconds(16'666'667);
    app.add_plugins(sp::SceneSwitchProgressPlugin{});
    // What a spawn needs but the simulator, which a test adds when it wants the spawn.
    app.add_plugins(af::asset::AssetPlugin{});
    add_spawn_resources(app);
    // Taken out again so that a spawn fails until a test adds the simulator itself; the model
    // start test depends on that failure.
    app.world().remove_resource<tarvensim::TarvenSim>();
    // The 3-D camera is spawned first, so an overlay that simply took the first camera it found
    // would be likely to pick this one and fail the check against gui_camera.
    app.world().spawn(af::render::Camera{}, af::render::Camera3d{});
    gui_camera = app.world().spawn(af::render::Camera{});
  }

  void load(SceneLoadStage stage) { af::ecs::trigger(app.world(), SceneLoadEvent{stage}); }
  void fail(const std::string& text) { af::ecs::trigger(app.world(), SceneLoadEvent{SceneLoadFailed{text}}); }
  void spawned() { af::ecs::trigger(app.world(), tarvenapp::event::SceneSpawnedEvent{}); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app.update();
  }

  // Null means that no switch is running. Call it anew after each step instead of keeping the
  // pointer, since the resource is removed when a switch ends and replaced when another starts.
  sp::SceneSwitchProgressState* state() {
    return app.world().contains_resource<sp::SceneSwitchProgressState>()
               ? &app.world().resource<sp::SceneSwitchProgressState>()
               : nullptr;
  }
  std::vector<af::ecs::Entity> roots() {
    return af::ecs::query<af::ecs::Entity, af::ecs::With<sp::SceneSwitchProgressOverlay>>(app.world()).entities();
  }
  // Needs an overlay that has been built, as at(0) throws on an empty list. A hidden overlay keeps
  // its entities and only changes its display value, so roots() alone does not tell whether it can
  // be seen.
  bool shown() { return app.world().get<af::ui::Node>(roots().at(0))->display == af::ui::Display::Flex; }
  // Finds the entity by its marker type and throws if none exists, so a frame with a running
  // switch must come before the first call.
  template <class Marker>
  af::ecs::Entity first() {
    return af::ecs::query<af::ecs::Entity, af::ecs::With<Marker>>(app.world()).entities().at(0);
  }
  template <class Marker>
  std::string text() {
    return app.world().get<af::ui::Text>(first<Marker>())->text;
  }
  // std::get throws if the width is held in another unit, so this also checks that the fill is
  // sized in percent of its parent.
  float fill_percent() {
    return std::get<af::ui::Percent>(app.world().get<af::ui::Node>(first<sp::SceneSwitchProgressFill>())->width).value;
  }

  af::app::App app;
  af::ecs::Entity gui_camera;
};

TEST_F(SceneProgress, TheBarNeedsTenTicksOfASixtiethToReachTheFirstTarget) {
  load(SceneLoadStage::LoadingDescriptor);
  // 0.28 per second below the 0.08 floor: 9 ticks give 9 · 0.28 / 60 = 0.042, the 10th
  // would pass 0.045 and stops on it.
  frames(9);
  EXPECT_NEAR(state()->displayed_progress, 9 * 0.28f / 60, 1e-5f);
  EXPECT_LT(state()->displayed_progress, 0.045f);
  // The tenth step would give 10 · 0.28 / 60 = 0.0467, so an exact 0.045 shows that the step is
  // cut off at the target and does not overshoot.
  frames(1);
  EXPECT_EQ(state()->displayed_progress, 0.045f);
  frames(5);
  EXPECT_EQ(state()->displayed_progress, 0.045f) << "stops at the target";
}

TEST_F(SceneProgress, FarFromTheTargetTheBarClosesThreeAndAHalfTimesTheDistancePerSecond) {
  load(SceneLoadStage::LoadingDescriptor);
  // Jumps straight to the target 0.9, far enough away for the proportional speed to apply: 0.9 ·
  // 3.5 = 3.15 per second against the floor of 0.28. The two speeds meet at a distance of 0.08.
  load(SceneLoadStage::ModelCompiled);
  frames(1);
  // p₁ = 0.9 · 3.5 / 60
  const float p1 = 0.9f * 3.5f / 60;
  EXPECT_NEAR(state()->displayed_progress, p1, 1e-5f);
  frames(1);
  // The distance is measured afresh in each frame: the first step gives 0.0525, the second adds
  // 0.8475 · 3.5 / 60 = 0.0494 and ends near 0.1019.
  EXPECT_NEAR(state()->displayed_progress, p1 + (0.9f - p1) * 3.5f / 60, 1e-5f);
}

TEST_F(SceneProgress, ThePercentTextIsTheClampedProgressRoundedAndTheFillFollows) {
  load(SceneLoadStage::LoadingDescriptor);
  load(SceneLoadStage::RequestingAssets);
  // Builds the overlay, so that the loop finds its text and fill entities.
  frames(1);
  struct Case {
    float progress;
    const char* percent;
  };
  // Stage 2's target 0.225 lies below each, so the bar does not move.
  for (const Case c : {Case{0.45f, "45%"}, Case{0.454f, "45%"}, Case{0.456f, "46%"}, Case{1.3f, "100%"}}) {
    // Written straight into the state, past the easing. 0.454 and 0.456 lie on either side of the
    // rounding step, and 1.3 checks that text and fill are both limited to 100.
    state()->displayed_progress = c.progress;
    frames(1);
    EXPECT_EQ(text<sp::SceneSwitchProgressPercent>(), c.percent) << c.progress;
    EXPECT_NEAR(fill_percent(), std::min(c.progress, 1.0f) * 100, 1e-4f);
  }
}

TEST_F(SceneProgress, TitlesAndMessagesFollowTheStage) {
  struct Case {
    SceneLoadStage stage;
    const char* title;
    const char* message;
  };
  load(SceneLoadStage::LoadingDescriptor);
  for (const Case c : {Case{SceneLoadStage::LoadingDescriptor, "Loading resources", "Loading scene descriptor"},
                       Case{SceneLoadStage::DescriptorLoaded, "Loading resources", "Scene descriptor loaded"},
                       Case{SceneLoadStage::RequestingAssets, "Loading resources", "Loading scene assets"},
                       Case{SceneLoadStage::AssetsLoaded, "Loading resources", "Scene assets loaded"},
                       Case{SceneLoadStage::CompilingModel, "Loading resources", "Compiling scene model"},
                       Case{SceneLoadStage::ModelCompiled, "Loading resources", "Scene model compiled"},
                       Case{SceneLoadStage::PreparingEntities, "Preparing scene", "Preparing scene entities"}}) {
    // The first case was already triggered above the loop to start the switch, so here it only
    // reads the result.
    if (c.stage != SceneLoadStage::LoadingDescriptor) load(c.stage);
    frames(1);
    EXPECT_EQ(text<sp::SceneSwitchProgressTitle>(), c.title);
    EXPECT_EQ(text<sp::SceneSwitchProgressMessage>(), c.message);
  }
  spawned();
  frames(1);
  EXPECT_EQ(text<sp::SceneSwitchProgressTitle>(), "Preparing scene");
  EXPECT_EQ(text<sp::SceneSwitchProgressMessage>(), "Scene ready");
  // Ready does not wait for the easing: after the seven frames above, the bar can have covered
  // only about a third of the way to 0.9, yet one frame later the text reads 100%.
  EXPECT_EQ(text<sp::SceneSwitchProgressPercent>(), "100%");
}

TEST_F(SceneProgress, AStageNeverMovesToALowerTargetNorPastReady) {
  struct Case {
    std::uint8_t from;
    SceneLoadStage event;
    std::uint8_t expected;
  };
  // What counts is the target, not the stage number. ModelCompiled after stage 6 is accepted and
  // gives 5, because stages 5 and 6 share the target 0.9, while DescriptorLoaded after stage 4
  // would lower the target and is ignored.
  for (const Case c : {Case{4, SceneLoadStage::DescriptorLoaded, 4}, Case{7, SceneLoadStage::DescriptorLoaded, 7},
                       Case{1, SceneLoadStage::AssetsLoaded, 3}, Case{6, SceneLoadStage::ModelCompiled, 5},
                       Case{5, SceneLoadStage::PreparingEntities, 6}}) {
    // Replaces the state, so no case inherits the stage the previous one ended on.
    sp::start_scene_switch_operation(app.world(), c.from);
    load(c.event);
    EXPECT_EQ(state()->stage, c.expected) << int(c.from) << " then " << int(c.event);
  }
}

TEST_F(SceneProgress, TheFirstFailureTextStaysRedUntilTheNextLoadStarts) {
  load(SceneLoadStage::LoadingDescriptor);
  load(SceneLoadStage::RequestingAssets);
  fail("Failed to load scenes/a.obj");
  fail("Failed to load scenes/b.obj");
  load(SceneLoadStage::AssetsLoaded);
  spawned();
  // Long enough for two things: the bar needs about 35 frames to get from 0 to 0.225, and a spawn
  // event that wrongly counted as ready would have removed the state after 28.
  frames(60);
  ASSERT_NE(state(), nullptr) << "a failure stays on screen";
  EXPECT_EQ(state()->stage, 2);
  EXPECT_TRUE(shown());
  EXPECT_EQ(text<sp::SceneSwitchProgressTitle>(), "Scene loading failed");
  EXPECT_EQ(text<sp::SceneSwitchProgressMessage>(), "Failed to load scenes/a.obj");
  // The component holds linear colour, so the expected sRGB value is converted first. The red
  // channel is enough to tell the two fills apart, with 0.88 here and 0.22 for the normal one.
  const auto red = af::render::LinearRgba::from_srgba({0.88f, 0.28f, 0.24f, 1});
  EXPECT_EQ(app.world().get<af::ui::BackgroundColor>(first<sp::SceneSwitchProgressFill>())->color.r, red.r);
  EXPECT_EQ(state()->displayed_progress, 0.225f) << "still creeping to the failed stage's target";

  // LoadingDescriptor starts a new switch, which is what clears the failure; the later stage
  // AssetsLoaded above could not.
  load(SceneLoadStage::LoadingDescriptor);
  frames(1);
  EXPECT_EQ(state()->failure, std::nullopt);
  EXPECT_EQ(text<sp::SceneSwitchProgressTitle>(), "Loading resources");
  EXPECT_EQ(text<sp::SceneSwitchProgressMessage>(), "Loading scene descriptor");
  const auto blue = af::render::LinearRgba::from_srgba({0.22f, 0.64f, 0.86f, 1});
  EXPECT_EQ(app.world().get<af::ui::BackgroundColor>(first<sp::SceneSwitchProgressFill>())->color.r, blue.r);
}

TEST_F(SceneProgress, AFailedLoadAsksForFramesOnlyUntilItsBarHasSettled) {
  app.add_message<af::window::RequestRedraw>();
  auto& redraws = app.world().resource<af::ecs::Messages<af::window::RequestRedraw>>();
  // Each read starts at the cursor and moves it on, so a check sees only the requests made since
  // the previous read.
  std::size_t cursor = 0;
  load(SceneLoadStage::LoadingDescriptor);
  frames(1);
  EXPECT_FALSE(redraws.read(cursor).empty()) << "a load keeps the frames coming";
  fail("Failed to load scenes/a.obj");
  frames(1);
  EXPECT_FALSE(redraws.read(cursor).empty()) << "the frame that shows the failure, and the bar's easing";
  // The read after these frames throws away the requests made while the bar was settling, so the
  // last check covers a single frame.
  frames(600);
  (void)redraws.read(cursor);
  frames(1);
  EXPECT_TRUE(redraws.read(cursor).empty()) << "ten seconds on, the failure is still and the loop may wait";
  EXPECT_TRUE(shown());
  EXPECT_EQ(text<sp::SceneSwitchProgressMessage>(), "Failed to load scenes/a.obj");
}

TEST_F(SceneProgress, HidesNearlyHalfASecondAfterReadyAndTheNextSwitchReusesTheOverlay) {
  load(SceneLoadStage::LoadingDescriptor);
  frames(1);
  ASSERT_EQ(roots().size(), 1u);
  const af::ecs::Entity root = roots()[0];
  EXPECT_EQ(app.world().get<af::ui::UiTargetCamera>(root)->camera, gui_camera) << "the 2-D camera";
  EXPECT_TRUE(shown());
  spawned();
  // The first ready frame starts the timer at 0; then 27 frames of 1/60 s make
  // 0.45 s (26 make 0.4333).
  frames(1 + 26);
  ASSERT_NE(state(), nullptr);
  EXPECT_TRUE(shown());
  frames(1);
  EXPECT_EQ(state(), nullptr);
  EXPECT_FALSE(shown());
  // The hidden display value has to survive frames in which there is no state to derive it from.
  frames(3);
  EXPECT_FALSE(shown()) << "stays hidden without a state";

  load(SceneLoadStage::LoadingDescriptor);
  frames(1);
  EXPECT_EQ(roots(), std::vector<af::ecs::Entity>{root}) << "reused, not built again";
  EXPECT_TRUE(shown());
  EXPECT_EQ(text<sp::SceneSwitchProgressMessage>(), "Loading scene descriptor");
}

TEST_F(SceneProgress, TheOverlayIsThePanelWithHeaderBarAndMessage) {
  load(SceneLoadStage::LoadingDescriptor);
  frames(1);
  const af::ecs::Entity root = roots().at(0);
  const auto* children = app.world().get<af::transform::Children>(root);
  // Stops the test here on a mismatch, because the next line indexes the list.
  ASSERT_TRUE(children && children->entities.size() == 1);
  const af::ecs::Entity panel = children->entities[0];
  const auto& node = *app.world().get<af::ui::Node>(panel);
  EXPECT_EQ(std::get<af::ui::Percent>(node.width).value, 54);
  EXPECT_EQ(std::get<af::ui::Px>(node.min_width).value, 320);
  EXPECT_EQ(std::get<af::ui::Px>(node.max_width).value, 560);
  EXPECT_EQ(app.world().get<af::ui::BorderRadius>(panel)->radius, 8);
  const af::ui::BoxShadow& shadow = *app.world().get<af::ui::BoxShadow>(panel);
  EXPECT_EQ(shadow.offset_y, 8);
  EXPECT_EQ(shadow.blur, 18);
  EXPECT_EQ(shadow.spread, 0);
  EXPECT_FLOAT_EQ(shadow.color.a, 0.35f);
  const auto& parts = app.world().get<af::transform::Children>(panel)->entities;
  ASSERT_EQ(parts.size(), 3u);
  // The comparison includes the order, title before percent. The outer parentheses keep the comma
  // inside the braces from splitting the macro's arguments.
  EXPECT_EQ(app.world().get<af::transform::Children>(parts[0])->entities,
            (std::vector<af::ecs::Entity>{first<sp::SceneSwitchProgressTitle>(), first<sp::SceneSwitchProgressPercent>()}));
  EXPECT_EQ(app.world().get<af::transform::Children>(parts[1])->entities,
            std::vector<af::ecs::Entity>{first<sp::SceneSwitchProgressFill>()});
  EXPECT_EQ(parts[2], first<sp::SceneSwitchProgressMessage>());
  // Every text at the editor's normal size (16), each line 16 · 1.2 high, and the panel
  // tall enough for padding, header, bar, message and the gaps: 10 + 19.2 + 7 + 5 + 7 + 19.2 + 10.
  for (const af::ecs::Entity text : {first<sp::SceneSwitchProgressTitle>(), first<sp::SceneSwitchProgressPercent>(),
                                     first<sp::SceneSwitchProgressMessage>()})
    EXPECT_EQ(app.world().get<af::ui::Text>(text)->font_size, 16.0f);
  EXPECT_FLOAT_EQ(std::get<af::ui::Px>(app.world().get<af::ui::Node>(parts[0])->height).value, 19.2f);
  EXPECT_FLOAT_EQ(std::get<af::ui::Px>(node.height).value, 77.4f);
}

TEST_F(SceneProgress, ASpawnWithoutAStateShowsNothing) {
  spawned();
  frames(3);
  EXPECT_EQ(state(), nullptr);
  EXPECT_TRUE(roots().empty());
}

// Uses its own app because the fixture spawns cameras. 40 frames are more than the 28 a ready
// switch needs to end, so the state must go away even though there is no overlay to hide.
TEST(SceneProgressWithoutCamera, TheStateAdvancesAndEndsWithoutAnOverlay) {
  af::app::App app;
  app.add_plugins(af::app::TimePlugin{});
  app.world().resource<af::app::TimeUpdateStrategy>().manual_step = std::chrono::nanoseconds(16'666'667);
  app.add_plugins(sp::SceneSwitchProgressPlugin{});
  af::ecs::trigger(app.world(), SceneLoadEvent{SceneLoadStage::LoadingDescriptor});
  af::ecs::trigger(app.world(), tarvenapp::event::SceneSpawnedEvent{});
  for (int i = 0; i < 40; ++i) app.update();
  EXPECT_FALSE(app.world().contains_resource<sp::SceneSwitchProgressState>());
  EXPECT_TRUE((af::ecs::query<af::ecs::Entity, af::ecs::With<sp::SceneSwitchProgressOverlay>>(app.world())
                   .entities()
                   .empty()));
}

TEST_F(SceneProgress, AModelStartBeginsAtPreparingEntities) {
  sp::start_scene_switch_operation(app.world(), 6);
  frames(1);
  EXPECT_EQ(text<sp::SceneSwitchProgressTitle>(), "Preparing scene");
  EXPECT_EQ(text<sp::SceneSwitchProgressMessage>(), "Preparing scene entities");
  EXPECT_NEAR(state()->displayed_progress, 0.9f * 3.5f / 60, 1e-5f) << "heading for 90 %";

  // The start-up command starts the overlay at stage 6 before it spawns: a spawn that
  // cannot happen (no simulator) leaves it there; one that happens makes it ready.
  app.world().remove_resource<sp::SceneSwitchProgressState>();
  auto model = std::make_shared<tarvensim_core::model::Model>(compile_scene(R"({"name": "empty"})"));
  sp::SpawnSceneFromModelWithProgress spawn{{std::nullopt, std::nullopt, model}};
  EXPECT_EQ(spawn.apply(app.world()), std::unexpected(std::string("tarvenapp::command::SpawnSceneParams::sim")));
  ASSERT_NE(state(), nullptr);
  EXPECT_EQ(state()->stage, 6);
  app.init_resource<tarvensim::TarvenSim>();
  // A mark that a reused state would keep. No frame runs before the check, so the 0 below comes
  // from the new state and not from easing.
  state()->displayed_progress = 0.5f;
  ASSERT_TRUE(spawn.apply(app.world()));
  EXPECT_EQ(state()->stage, sp::kReadyStage);
  EXPECT_EQ(state()->displayed_progress, 0.0f) << "a fresh state";
}

}  // namespace
}  // namespace tarvenapp_test
