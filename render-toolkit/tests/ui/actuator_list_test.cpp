/*
 * Runs the actuator list inside real ImGui frames and checks its labels, the values it shows and
 * the edits it reports. ListApp builds a model and a world; its panel draws a fresh list in each
 * frame, records the text and row layout in a State shared with the fixture, and writes changed
 * controls back to the world. Tests drag at a point obtained from `field`, which scrolls first,
 * and read the result through `ctrl`. The last test does without that fixture, to see the list
 * fault when its inputs are missing.
 */
#include "render_toolkit/ui/actuator/actuator_list.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/ui_app.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"

namespace render_toolkit::ui::actuator {
namespace {

using tarvensim_actuator::apparent::ApparentActuator;
using tarvensim_actuator::apparent::ApparentActuatorSet;
using tarvensim_actuator::low::data::ActuatorData;
using velkora_scene_descriptor::physics::Range;
using Modules = tarvensim_core::anyset::AnySet<tarvensim_core::plugin::Module>;
using Data = tarvensim_core::anyset::AnySet<tarvensim_core::plugin::AnyData>;

// Either argument may be nullopt: a row without a name is labelled by its index, and one without a
// range gets a widget without bounds.
ApparentActuator actuator(std::optional<std::string> name, std::optional<Range> ctrlrange) {
  ApparentActuator a;
  a.name = std::move(name);
  a.ctrlrange = ctrlrange;
  return a;
}

/// A model with `actuators` and a world whose controls are 0.5 · index; what the list
/// drew in the last frame. The panel applies changed controls to the world, as the
/// actuator panel does.
struct ListApp {
  explicit ListApp(std::vector<ApparentActuator> actuators) : state(std::make_shared<State>()) {
    ApparentActuatorSet set;
    set.actuators = std::move(actuators);
    ActuatorData data;
    // One control per actuator, counted before the set is moved into the model: four actuators
    // give 0, 0.5, 1 and 1.5.
    for (std::size_t i = 0; i < set.actuators.size(); ++i) data.ctrls.push_back(0.5f * static_cast<float>(i));
    state->model.insert(std::move(set));
    state->data.insert(std::move(data));
    *gui.panel = [state = state](app_framework::ecs::World&) {
      if (state->scroll) ImGui::SetScrollY(*state->scroll);
      ImGuiContext& g = *ImGui::GetCurrentContext();
      // Drops what an earlier frame logged, so the text kept below is that of a single frame.
      g.LogBuffer.clear();
      ImGui::LogToBuffer();
      state->top = ImGui::GetCursorScreenPos().y;
      state->row_height = ImGui::GetFrameHeight();
      ActuatorList list(state->model, state->data);
      list.show();
      // The measured height of a row, spacing included; the lower limit of 1 avoids a division by
      // zero for an empty list.
      state->pitch = (ImGui::GetCursorScreenPos().y - state->top) / static_cast<float>(std::max<std::size_t>(list.controls.size(), 1));
      state->text = g.LogBuffer.c_str();
      ImGui::LogFinish();
      // The list ends with the frame, so its controls are copied for the tests.
      state->controls = list.controls;
      for (std::size_t i = 0; i < list.controls.size(); ++i) {
        if (list.controls[i].changed) state->data.try_get_mut<ActuatorData>()->ctrls[i] = list.controls[i].value;
      }
    };
    // A first frame, so that `top` and `pitch` hold measurements before a test calls `field`.
    gui.app.update();
  }

  float ctrl(std::size_t i) { return state->data.get<ActuatorData>().ctrls[i]; }
  /// A point on row `i`'s widget, which fills the row to the right of its label, shown
  /// first. Rows scrolled into the same place are pressed at points far enough apart
  /// that two presses never make a double click (which turns a drag into a text field).
  ImVec2 field(std::size_t i) {
    // Brings row `i` to about 200 points below the top of the view. With a pitch of 20, row 24
    // scrolls to 480 - 200 = 280, while rows 0 to 10 stay at scroll 0.
    state->scroll = std::max(0.0f, static_cast<float>(i) * state->pitch - 200);
    // ImGui applies a requested scroll when the window next begins: the first frame requests it,
    // the second measures `top` with it in effect.
    gui.app.update();
    gui.app.update();
    return ImVec2(i % 2 == 0 ? 380 : 330, state->top + static_cast<float>(i) * state->pitch + state->row_height / 2);
  }

  struct State {
    Modules model;
    Data data;
    // Empty until the first call of `field`; from then on the panel requests this scroll in each
    // frame.
    std::optional<float> scroll;
    float top = 0, pitch = 0, row_height = 0;
    std::string text;
    std::vector<ActuatorControl> controls;
  };
  render_toolkit_test::UiApp gui;
  std::shared_ptr<State> state;
};

TEST(ActuatorList, RowsAreLabelledByNameOrIndexAndShowTheWorldsControls) {
  ListApp app({actuator("shoulder", Range{-1, 1}), actuator(std::nullopt, Range{0, 2}), actuator("elbow", std::nullopt),
               actuator(std::nullopt, std::nullopt)});
  const std::string& text = app.state->text;
  EXPECT_NE(text.find("shoulder:"), std::string::npos) << text;
  EXPECT_NE(text.find("Control 1:"), std::string::npos) << text;
  EXPECT_NE(text.find("elbow:"), std::string::npos) << text;
  EXPECT_NE(text.find("Control 3:"), std::string::npos) << text;
  ASSERT_EQ(app.state->controls.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(app.state->controls[i].value, 0.5f * static_cast<float>(i));
    EXPECT_FALSE(app.state->controls[i].changed);
  }
}

TEST(ActuatorList, AnActuatorWithoutARangeGetsAnUnboundedDragValue) {
  ListApp app({actuator(std::nullopt, Range{-1, 1}), actuator(std::nullopt, Range{-1, 1}),
               actuator(std::nullopt, Range{-1, 1}), actuator(std::nullopt, std::nullopt)});
  // A drag value of speed 1 moves one unit per point, past any bound.
  app.gui.drag(app.field(3), 100);
  // Control 3 starts at 0.5 · 3 = 1.5. The row above it must keep its 1.0, which shows that the
  // edit went to the right index.
  EXPECT_FLOAT_EQ(app.ctrl(3), 1.5f + 100);
  EXPECT_EQ(app.ctrl(2), 1.0f);
}

TEST(ActuatorList, ARangedControlIsClampedByItsSlider) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  ListApp app({actuator("grip", Range{-1, 1}), actuator("lift", Range{0, inf})});
  // By their indices `grip` starts at 0 and `lift` at 0.5; the drags are long enough to run past
  // the bounds.
  app.gui.drag(app.field(0), 300);
  EXPECT_EQ(app.ctrl(0), 1.0f);
  app.gui.drag(app.field(0), -400);
  EXPECT_EQ(app.ctrl(0), -1.0f);
  // A range open at one end: a drag value held within it.
  const ImVec2 lift = app.field(1);
  app.gui.drag(lift, -100);
  EXPECT_EQ(app.ctrl(1), 0.0f);
  app.gui.drag(ImVec2(lift.x - 40, lift.y), 100);  // not where a press would make a double click
  EXPECT_EQ(app.ctrl(1), 100.0f);
}

TEST(ActuatorList, TwentyFiveActuatorsAreAllListedAndEditable) {
  std::vector<ApparentActuator> actuators;
  for (int i = 0; i < 25; ++i) actuators.push_back(actuator(std::nullopt, std::nullopt));
  ListApp app(std::move(actuators));
  ASSERT_EQ(app.state->controls.size(), 25u);
  for (std::size_t i = 0; i < 25; ++i) {
    SCOPED_TRACE(i);
    // Each row starts from its own value, so row 24 goes from 12 to 22.
    app.gui.drag(app.field(i), 10);
    EXPECT_FLOAT_EQ(app.ctrl(i), 0.5f * static_cast<float>(i) + 10);
  }
  EXPECT_NE(app.state->text.find("Control 24:"), std::string::npos);
}

TEST(ActuatorList, AModelWithoutActuatorsOrAWorldWithoutTheirDataFaults) {
  const Modules no_module;
  Data no_data;
  Modules model;
  ApparentActuatorSet set;
  set.actuators.push_back(actuator("a", std::nullopt));
  model.insert(std::move(set));
  struct Case {
    const Modules* model;
    const char* message;
  };
  // The data is missing in both cases, yet the first expects the message about the actuator set:
  // the model is looked up before the data.
  for (const Case& c : {Case{&no_module, "Data not found: \"tarvensim_actuator::apparent::ApparentActuatorSet\""},
                        Case{&model, "ActuatorData not found"}}) {
    SCOPED_TRACE(c.message);
    velkora_editor_testing::GuiApp gui;
    ActuatorList list(*c.model, no_data);
    *gui.panel = [&list](app_framework::ecs::World&) { list.show(); };
    try {
      // A fault thrown inside the panel has to pass out of `update` to be caught here.
      gui.app.update();
      FAIL() << "no fault";
    } catch (const tarven_utils::Fault& fault) {
      EXPECT_EQ(fault.message(), c.message);
    }
    EXPECT_TRUE(list.controls.empty());
  }
}

}  // namespace
}  // namespace render_toolkit::ui::actuator
