// The simulation flags panel: switches, solver and broad phase edited through its
// widgets, and what the worlds do with them.

#include "tarvenapp/ui/flags/flags_inspector.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <memory>

#include "support/panel_app.hpp"
#include "support/panel_models.hpp"
#include "support/sim_state.hpp"
#include "tarvenapp/ui/flags/broad_phase_choice.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/options/options.hpp"

namespace tarvenapp::ui::flags {
namespace {

using tarvensim_core::model::options::Options;
using velkora_editor::editor::PlayState;

// The magnitude of gravity in m/s²; `expect_free_fall` subtracts it, so it is positive.
constexpr float g = 9.81f;

/// The panel's lines of widgets, the "Gravity" header closed.
enum Row { GravitySwitch = 0, GravityHeader, Constraints, Contacts, FrictionLoss, Limit, SolverType = 8 };

// Drives the flags panel by the mouse and reads the results from the model's options and from the
// worlds' states.
struct FlagsApp : tarvenapp_test::PanelApp {
  FlagsApp(tarvensim::TarvenSim sim, PlayState state)
      : PanelApp(std::move(sim), tarvenapp_test::editor(state, false), std::make_shared<FlagsInspector>()) {}

  // The options lie in the model's store and not in a world's state, so one click affects every
  // world.
  Options& options() { return *sim().model->store_mut().try_get_mut<Options>(); }
  // The box's z coordinate, third among its positions; `box_rise_rate` reads the velocity at the
  // same index.
  float box_height(std::size_t world) {
    return sim().instances.instances.at(world).state.get<tarvensim_core::data::kinematics::DofKinematics>().dof_pos[2];
  }
  float box_rise_rate(std::size_t world) {
    return sim().instances.instances.at(world).state.get<tarvensim_core::data::kinematics::DofKinematics>().dof_vel[2];
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app.update();
  }
  /// A click on the switch or combo box of line `row`.
  void click_value(int row) {
    // ImGui's metrics are read from the current context, so this app's has to be current before
    // the frame height is asked for.
    velkora_editor_testing::current_gui(*this);
    click(row_point(row, flags_value_column() + ImGui::GetFrameHeight()));
  }
  /// A click on entry `i` of the open combo box's list.
  void click_entry(int i) {
    // ImGui names the popup of a combo box "##Combo_" followed by a number, so the window is
    // looked up by the start of its name.
    const ImGuiWindow* list = velkora_editor_testing::find_window(*this, "##Combo_", true);
    ASSERT_NE(list, nullptr) << "the list is open";
    const float pitch = ImGui::GetTextLineHeightWithSpacing();
    // Aims at the middle of the entry's text: entry 2 lies two pitches and half a text line below
    // the start of the list.
    click(ImVec2(list->Pos.x + 20, list->DC.CursorStartPos.y + i * pitch + ImGui::GetTextLineHeight() / 2));
  }
  /// Asserts that a box released at height z0 with rate v0 falls freely for `n` frames
  /// of 10 ms: z = z0 + v0·t − g·t²/2, within the integrator's O(g·dt·t) drift.
  void expect_free_fall(std::size_t world, float z0, float v0, int n) {
    // For n = 30, t is 0.3 s and a box released at rest drops by 9.81 · 0.09 / 2 ≈ 0.44 m.
    const float t = 0.01f * static_cast<float>(n);
    EXPECT_NEAR(box_height(world), z0 + v0 * t - g * t * t / 2, 0.01f) << "world " << world;
  }
};

TEST(FlagsInspector, WithContactsSwitchedOffTheRestingBoxFallsThroughThePlaneInBothWorlds) {
  FlagsApp app(tarvenapp_test::sim_of(tarvenapp_test::panel_model("box_on_plane.xml"), 2), PlayState::Playing);
  app.frames(10);
  for (std::size_t w : {0u, 1u}) EXPECT_NEAR(app.box_height(w), 0.1f, 2e-3f) << "resting, world " << w;
  app.click_value(Contacts);
  ASSERT_TRUE(app.options().disable_contacts);
  // Taken after the click, because the click runs while the world is playing: the box may already
  // have moved and gained speed by now.
  const float z0[2] = {app.box_height(0), app.box_height(1)}, v0[2] = {app.box_rise_rate(0), app.box_rise_rate(1)};
  app.frames(30);
  for (std::size_t w : {0u, 1u}) {
    app.expect_free_fall(w, z0[w], v0[w], 30);
    // From 0.1 the box falls about 0.44 to roughly -0.34, well past the plane, which would have
    // stopped it at 0.1.
    EXPECT_LT(app.box_height(w), -0.2f) << "below the plane, world " << w;
  }
}

TEST(FlagsInspector, WithGravityOffABoxAboveThePlaneKeepsItsHeightAndFallsAsBeforeOnceItIsOn) {
  auto sim = tarvenapp_test::sim_of(tarvenapp_test::panel_model("box_on_plane.xml"));
  sim.instances.instances[0].state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>()->dof_pos[2] = 1.0f;
  // The position was written directly into the state, so whatever is derived from it has to be
  // brought up to date before the app takes over the sim.
  sim.forward_kinematics();
  // Starts in the editor state, so that the box doesn't fall during the frames needed to switch
  // gravity off.
  FlagsApp app(std::move(sim), PlayState::Editor);
  const Eigen::Vector3f gravity = app.options().gravity;
  app.click_value(GravitySwitch);
  ASSERT_TRUE(app.options().disable_gravity);
  app.app.world().resource<velkora_editor::editor::Editor>().play_state = PlayState::Playing;
  app.frames(30);
  // Shows that the world really stepped; a paused one would keep its height too.
  EXPECT_GT(tarvenapp_test::steps_of(app.sim().instances.instances[0]), 50u);
  EXPECT_FLOAT_EQ(app.box_height(0), 1.0f);
  EXPECT_EQ(app.options().gravity, gravity) << "the vector is kept";

  app.click_value(GravitySwitch);
  ASSERT_FALSE(app.options().disable_gravity);
  // Read after the switch is back on, as in the contacts test, since the world plays on during the
  // click.
  const float z0 = app.box_height(0), v0 = app.box_rise_rate(0);
  app.frames(30);
  app.expect_free_fall(0, z0, v0, 30);
}

TEST(FlagsInspector, PsorShowsTheRelaxationSliderInTheFrameItIsChosenAndPvsorHidesIt) {
  FlagsApp app(tarvenapp_test::sim_of(tarvenapp_test::panel_model("box_on_plane.xml")), PlayState::Playing);
  // The open list's window ends ImGui's log, so the frame of a choice is measured by
  // the panel's height instead: one line of widgets more with the slider.
  const auto lines = [&] {
    const ImGuiWindow* panel = velkora_editor_testing::find_window(app, "Panel");
    const float pitch = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y;
    // n lines are n frame heights with n - 1 gaps between them. Adding one more gap makes the
    // height n whole pitches, so the division gives n.
    return std::lround((panel->DC.CursorMaxPos.y - panel->DC.CursorStartPos.y + ImGui::GetStyle().ItemSpacing.y) / pitch);
  };
  EXPECT_EQ(lines(), 10);
  app.click_value(SolverType);
  app.click_entry(2);
  EXPECT_EQ(app.options().solver_type, 2) << "PSOR";
  EXPECT_EQ(lines(), 11) << "the slider in the frame of the choice";
  // Another frame, drawn with the list closed, makes the panel's text complete again.
  app.frames(1);
  EXPECT_NE(app.frame().text.find("Relaxation"), std::string::npos);
  app.click_value(SolverType);
  app.click_entry(1);
  EXPECT_EQ(app.options().solver_type, 1) << "PVSOR";
  // The line count falls back in the frame of the choice, as it rose there for PSOR.
  EXPECT_EQ(lines(), 10);
}

TEST(FlagsInspector, GridReplacesTheBroadPhaseOnceAndTheBoxStillRests) {
  using tarvensim_broadphase::impls::model::BroadPhaseAlgorithm;
  FlagsApp app(tarvenapp_test::sim_of(tarvenapp_test::panel_model("box_on_plane.xml")), PlayState::Playing);
  // The lambda returns a copy, so `first` and `grid` are snapshots that later frames can't change.
  const auto algorithm = [&] { return app.sim().model->store().get<BroadPhaseAlgorithm>().installed(); };
  const std::uint64_t first = algorithm().generation;
  EXPECT_EQ(algorithm().algorithm->name(), "Bvh");
  app.frames(10);
  const int broad_phase_row = SolverType + 1;
  app.click_value(broad_phase_row);
  app.click_entry(1);
  const BroadPhaseAlgorithm::Installed grid = algorithm();
  EXPECT_NE(grid.generation, first);
  EXPECT_EQ(grid.algorithm->name(), "Grid");
  app.frames(30);
  // The generation tells one installation from the next. If the panel installed its choice in each
  // frame, the number would have moved on during these 30.
  EXPECT_EQ(algorithm().generation, grid.generation) << "installed once";
  EXPECT_NE(app.frame().text.find("Broad Phase Type { Grid }"), std::string::npos) << app.frame().text;
  EXPECT_NEAR(app.box_height(0), 0.1f, 2e-3f) << "still resting on the plane";
}

TEST(FlagsInspector, AnAlgorithmIsShownByItsNameAndAnyOtherNameIsTheBvh) {
  struct Case {
    const char* name;
    BroadPhaseChoice choice;
  };
  for (const Case& c : {Case{"Grid", BroadPhaseChoice::Grid}, Case{"BruteForce", BroadPhaseChoice::BruteForce},
                        Case{"Bvh", BroadPhaseChoice::Bvh}, Case{"Sweep", BroadPhaseChoice::Bvh}}) {
    EXPECT_EQ(broad_phase_choice_of_name(c.name), c.choice) << c.name;
    // "Sweep" falls back to Bvh, whose text differs from the given name, so the way back is
    // checked for the other choices here and for Bvh once below.
    if (c.choice != BroadPhaseChoice::Bvh) {
      EXPECT_EQ(debug_text(c.choice), c.name);
    }
  }
  EXPECT_EQ(debug_text(BroadPhaseChoice::Bvh), "Bvh");
}

}  // namespace
}  // namespace tarvenapp::ui::flags
