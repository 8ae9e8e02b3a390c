// The joint panel over the chain fixture: its rows, when its bars edit, what an edit
// writes and announces, and the joint that moves.

#include "tarvenapp/ui/joint/joint_panel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "support/panel_app.hpp"
#include "support/panel_models.hpp"
#include "support/sim_state.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvenapp::ui::joint {
namespace {

using velkora_editor::editor::PlayState;
using tarvensim_core::data::kinematics::DofKinematics;

/// The chain's DOF positions: shoulder, the unnamed hinge, the ball's four, the slide.
constexpr std::size_t unnamed_hinge = 1;

const std::vector<float>& positions(tarvensim::TarvenSim& sim, std::size_t world) {
  return sim.instances.instances.at(world).state.get<DofKinematics>().dof_pos;
}

tarvenapp_test::PanelApp chain_panel(PlayState state, bool paused, std::size_t worlds = 1) {
  return tarvenapp_test::PanelApp(tarvenapp_test::sim_of(tarvenapp_test::panel_model("chain.xml"), worlds),
                                  tarvenapp_test::editor(state, paused), std::make_shared<Joint>());
}

/// Drags the bar of the row labelled `label` (row `row`) by 60 points from near its left end.
void drag_bar(tarvenapp_test::PanelApp& app, int row, const char* label) {
  app.drag(app.row_point(row, app.bar_left(label) + 10), 60);
}

TEST(JointPanel, RowsSkipBallJointsAndNameUnnamedJointsByTheirRow) {
  auto app = chain_panel(PlayState::Editor, false);
  EXPECT_EQ(app.frame().text, "arm/shoulder:\nJoint 1:\nJoint 2:\n");
}

TEST(JointPanel, EveryHingeOfTheFloatingHumanoidGetsARow) {
  auto sim = tarvenapp_test::sim_of(tarvenapp_test::humanoid_model());
  std::size_t rows = 0;
  for (const auto& joint : tarvensim_hl::model::SceneTreeViewer(*sim.model).apparent().joints)
    rows += joint.joint.type_ != velkora_scene_descriptor::multibody::joint::JointType::Ball ? 1 : 0;
  tarvenapp_test::PanelApp app(std::move(sim), tarvenapp_test::editor(PlayState::Editor, false),
                               std::make_shared<Joint>());
  EXPECT_GT(rows, 0u);
  EXPECT_EQ(tarvenapp_test::count_of(app.frame().text, ":\n"), static_cast<int>(rows));
}

TEST(JointPanel, BarsEditOnlyWhileStoppedOrPausedAndAnEditWritesTheFirstWorldAndMovesItsLinks) {
  struct Case {
    PlayState state;
    bool paused, edits;
  };
  for (const Case& c : {Case{PlayState::Editor, false, true}, Case{PlayState::Playing, true, true},
                        Case{PlayState::Playing, false, false}}) {
    SCOPED_TRACE(testing::Message() << velkora_editor::editor::debug_text(c.state) << " paused " << c.paused);
    auto app = chain_panel(c.state, c.paused, 2);
    drag_bar(app, 1, "Joint 1:");
    app.app.update();  // the change's forward kinematics
    // Unbounded: a drag of 60 of the bar's 150 points near 0 moves by 60 / 150 · 2.
    const float moved = c.edits ? 0.8f : 0.0f;
    EXPECT_NEAR(positions(app.sim(), 0)[unnamed_hinge], moved, 1e-4f);
    EXPECT_EQ(positions(app.sim(), 1)[unnamed_hinge], 0.0f) << "only the first world is edited";
    EXPECT_EQ(app.joint_changes() > 0, c.edits);
    // The hinge turns the 0.3 m link below it about y: the wrist goes to
    // (−0.3 sin θ, 0, 0.7 − 0.3 cos θ) from (0, 0, 0.4).
    const tarvensim_hl::model::SceneTreeViewer viewer(*app.sim().model);
    const auto wrist = viewer.get_link_by_name("wrist").get_pose(app.sim().instances.instances[0].state);
    EXPECT_NEAR(wrist.position.x(), -0.3f * std::sin(moved), 1e-4f);
    EXPECT_NEAR(wrist.position.z(), 0.7f - 0.3f * std::cos(moved), 1e-4f);
  }
}

TEST(JointPanel, AFrameThatChangesBarsSendsOneMessage) {
  auto app = chain_panel(PlayState::Editor, false);
  app.joint_changes();
  const ImVec2 from = app.row_point(0, app.bar_left("arm/shoulder:") + 10);
  app.move_to(from);
  app.drag(from, 10);
  // One step of 10 points is one changing frame.
  EXPECT_EQ(app.joint_changes(), 1u);
  app.app.update();
  EXPECT_EQ(app.joint_changes(), 0u) << "frames without an edit send nothing";
}

TEST(JointPanel, AReversedRangeDrawsItsRowAndAPausedDragWritesThePosition) {
  // A hinge whose stored range is (2, 1).
  auto sim = tarvenapp_test::sim_of(tarvenapp_test::panel_model("reversed_range.json"));
  tarvenapp_test::PanelApp app(std::move(sim), tarvenapp_test::editor(PlayState::Playing, true),
                               std::make_shared<Joint>());
  EXPECT_EQ(app.frame().text, "reversed:\n");
  drag_bar(app, 0, "reversed:");
  EXPECT_NEAR(positions(app.sim(), 0)[0], 0.8f, 1e-4f) << "over (−∞, ∞), as an unbounded joint";
}

TEST(JointPanel, WithoutAModelNothingIsDrawnAndWithoutAnEditorItFaults) {
  auto app = tarvenapp_test::PanelApp(tarvensim::TarvenSim{}, tarvenapp_test::editor(PlayState::Editor, false),
                                      std::make_shared<Joint>());
  EXPECT_EQ(app.frame().text.find_first_not_of('\n'), std::string::npos) << "nothing drawn";
  app.app.world().remove_resource<velkora_editor::editor::Editor>();
  velkora_editor::view::ViewDrawContext ctx{velkora_editor::view::ViewIdentity("test"), velkora_editor::view::ViewId(1),
                                            {}, {}, app.app.world()};
  try {
    Joint{}.draw(ctx);
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "Resource does not exist: velkora_editor::editor::Editor");
  }
}

}  // namespace
}  // namespace tarvenapp::ui::joint
