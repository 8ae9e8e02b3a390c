/*
 * Checks the inspector's widgets and the bookkeeping behind them. Drawing a view also draws the
 * controls registered for its kind; a click on one puts an event into Editor for one frame, and a
 * changed toggle is stored in the inspector state as well. The GUI tests record item positions
 * while drawing and click there afterwards, so a frame must be drawn before the first click. The
 * remaining tests use the state and control types directly.
 */
#include "velkora_editor/inspector/inspector.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <string>

#include "velkora_editor_testing/gui_app.hpp"
#include "support/test_views.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/inspector/float_array_slider.hpp"
#include "velkora_editor/inspector/toggle_switch.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace velkora_editor_test {

using namespace velkora_editor_testing;

namespace ecs = app_framework::ecs;
using velkora_editor::editor::Editor;
using velkora_editor::inspector::InspectorControls;
using velkora_editor::inspector::InspectorEvents;
using velkora_editor::inspector::InspectorState;
namespace desc = velkora_editor::inspector::desc;

TEST(ToggleUi, IsTwiceAsWideAsHighAndFlipsOnAClick) {
  GuiApp gui;
  bool on = false;
  int flips = 0;
  ImVec2 min, max;
  *gui.panel = [&](ecs::World&) {
    // Counts the frames in which the switch reports a flip, not the clicks.
    if (velkora_editor::inspector::toggle_switch::toggle_ui("switch", on)) ++flips;
    min = ImGui::GetItemRectMin();
    max = ImGui::GetItemRectMax();
  };
  gui.app.update();
  EXPECT_EQ(max.x - min.x, 40);
  EXPECT_EQ(max.y - min.y, 20);
  // A click runs three frames (move, press, release), yet just one of them may report the flip.
  gui.click(ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2));
  EXPECT_TRUE(on);
  EXPECT_EQ(flips, 1);
  gui.app.update();
  EXPECT_EQ(flips, 1);
}

/// A default-drawn view with a toggle (ticked by default) and a button registered for
/// it, drawn as a pane filling the test window; the body records where it ended.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    velkora_editor::view::register_view<Recording>(gui.app);
    gui.app.init_resource<Editor>();
    ViewControlsOf(gui.app.world()).insert(desc::Toggle{"Shadows", true, 7});
    ViewControlsOf(gui.app.world()).insert(desc::Button{"Reset", 9});
    // `body` is static: each SetUp replaces the function of the fixture before it, which captured
    // another `this`.
    Recording::body = [this](velkora_editor::view::ViewDrawContext&) {
      ImGui::TextUnformatted("body");
      ++bodies;
      // The cursor now stands below the text, where the first control will be drawn.
      body_end = ImGui::GetCursorScreenPos();
    };
    *gui.panel = [this](ecs::World& world) {
      // The window chrome's job each frame: the events describe one frame.
      if (world.resource<Editor>().inspector_events != InspectorEvents{})
        (*world.get_resource_mut<Editor>())->inspector_events.clear();
      // Drawn after the clearing above, so events raised in this frame can still be read once the
      // update returns and go at the start of the next one.
      velkora_editor::view::draw_view(
          world,
          {velkora_editor::view::ViewIdentity(Recording::identity), velkora_editor::view::ViewId(1), {}, {}, false});
    };
    gui.app.update();
  }
  static velkora_editor::inspector::ViewControls& ViewControlsOf(ecs::World& world) {
    // Called once per control: the resource and the list are made on first use, and the second
    // call must find the same list.
    return world.init_resource<InspectorControls>().views["tarven::scenes"];
  }
  const Editor& editor() { return gui.app.world().resource<Editor>(); }
  /// The centre of control row `row` (0 the toggle, 1 the button) under the body.
  ImVec2 row(int index) const {
    const float h = 20, spacing = 4;
    // For the button, row(1) is 24 + 10 = 34 below the end of the body.
    return ImVec2(body_end.x + 8, body_end.y + index * (h + spacing) + h / 2);
  }

  GuiApp gui;
  int bodies = 0;
  ImVec2 body_end;
};

TEST_F(Controls, TheBodyIsDrawnThenTheControlsAndUntouchedTogglesLeaveNoTrace) {
  EXPECT_GT(bodies, 0);
  // The toggle is ticked by default, yet nothing is stored until it is changed.
  EXPECT_TRUE(editor().inspector_state.values.empty());
  EXPECT_TRUE(editor().inspector_events.changed.empty());
  // The panel above reads Editor first and asks for mutable access only when there are events to
  // clear. Asking every frame would mark the resource as changed in frames where nothing happened.
  const auto ticks = *gui.app.world().resource_ticks<Editor>();
  gui.app.update();
  EXPECT_EQ(gui.app.world().resource_ticks<Editor>()->changed, ticks.changed)
      << "unused controls leave Editor unmarked";
}

TEST_F(Controls, AToggleClickedInTwoFramesReportsEachChangeAndEndsAsItBegan) {
  gui.click(row(0));
  // The click ends with the release frame and no update follows, so that frame's events are still
  // there. The toggle began ticked, so the first change is to false.
  EXPECT_EQ(editor().inspector_events.changed, (std::map<std::uint64_t, bool>{{7, false}}));
  EXPECT_EQ(editor().inspector_state.values.at(7), false);
  gui.app.update();
  EXPECT_TRUE(editor().inspector_events.changed.empty()) << "events last one frame";
  gui.click(row(0));
  EXPECT_EQ(editor().inspector_events.changed, (std::map<std::uint64_t, bool>{{7, true}}));
  // The entry stays in the map although it equals the default again.
  EXPECT_EQ(editor().inspector_state.values.at(7), true) << "back at the default";
}

TEST_F(Controls, AButtonIsClickedForOneFrame) {
  gui.click(row(1));
  EXPECT_EQ(editor().inspector_events.clicked, (std::set<std::uint64_t>{9}));
  // A button has no value to keep, so its click leaves only the event.
  EXPECT_TRUE(editor().inspector_state.values.empty());
  gui.app.update();
  EXPECT_TRUE(editor().inspector_events.clicked.empty());
}

TEST(InspectorState, ApplyEventsTakesTheChangesAndIgnoresClicks) {
  InspectorState state;
  state.values = {{1, true}, {2, false}};
  InspectorEvents events;
  // Id 1 has a stored value and id 5 has none; a click must neither alter the one nor create the
  // other.
  events.clicked = {1, 5};
  const InspectorState before = state;
  state.apply_events(events);
  EXPECT_EQ(state, before);
  events.changed = {{2, true}, {3, false}};
  state.apply_events(events);
  // Id 1 is kept, id 2 is overwritten and id 3 is added.
  EXPECT_EQ(state.values, (std::map<std::uint64_t, bool>{{1, true}, {2, true}, {3, false}}));
  events.clear();
  EXPECT_EQ(events, InspectorEvents{});
}

TEST(InspectorControls, AReplacedControlKeepsItsPlaceAndRemovalKeepsTheOrder) {
  velkora_editor::inspector::ViewControls controls;
  controls.insert(desc::Button{"a", 1});
  controls.insert(desc::Toggle{"b", false, 2});
  controls.insert(desc::Button{"c", 3});
  // Reuses id 2, so the button takes over the toggle's place between a and c, even though it is
  // another kind of control.
  controls.insert(desc::Button{"B", 2});
  EXPECT_TRUE(controls.remove(1));
  EXPECT_FALSE(controls.remove(1));
  ASSERT_EQ(controls.controls().size(), 2u);
  // With a gone, the replacement has moved up to the front and c still follows it.
  EXPECT_EQ(std::get<desc::Button>(controls.controls()[0]).label, "B");
  EXPECT_EQ(desc::ctrl_id(controls.controls()[1]), 3u);
}

TEST(FloatArraySlider, WithoutLabelsItsSlidersAreElementZeroToTwo) {
  GuiApp gui;
  const velkora_editor::inspector::FloatArraySlider<3> slider{"gravity", std::nullopt, -20.0f, 20.0f};
  std::array<float, 3> value{0, 0, -9.81f};
  bool last_is_element2 = false;
  *gui.panel = [&](ecs::World&) {
    slider.show(value);
    // Rebuilds the slider's ID scope from its name, so GetID hashes "element2" just as the slider
    // did. Pushing an id submits no item, so the last item is still the third slider.
    ImGui::PushID("gravity");
    last_is_element2 = ImGui::GetCurrentContext()->LastItemData.ID == ImGui::GetID("element2");
    ImGui::PopID();
  };
  gui.app.update();
  EXPECT_TRUE(last_is_element2);
  EXPECT_EQ(slider.component_label(0), "element0");
  EXPECT_EQ(slider.component_label(1), "element1");
  const velkora_editor::inspector::FloatArraySlider<3> labelled{
      "g", velkora_editor::inspector::FloatArraySlider<3>::default_name(), -1, 1};
  // The default labels name the axes, and index 2 is the third of them.
  EXPECT_EQ(labelled.component_label(2), "Z");
}

}  // namespace velkora_editor_test
