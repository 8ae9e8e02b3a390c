/*
 * Checks the client side of GUI controls: `UiOperator` borrows the input, id and command queue
 * states, hands out ids and queues one add command per control. The tests then look into those
 * same states, so each needs them registered before the first `of` call.
 */
#include "tarven_render/gui/ui_operator.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "support/fault_of.hpp"
#include "tarven_render/gui/gui_command.hpp"

namespace tarven_render::gui {
namespace {

namespace desc = velkora_editor::inspector::desc;
using framework::state::ClientStateRegistry;
using testing::fault_of;

/// The client states a control call borrows, as the client registers them.
ClientStateRegistry control_states() {
  ClientStateRegistry states;
  // The fatal assertions of the test library need a function that returns void, so this helper,
  // which returns a value, uses the non-fatal kind.
  EXPECT_TRUE(states.register_state(input::Input{}));
  EXPECT_TRUE(states.register_state(CtrlIdState{}));
  EXPECT_TRUE(states.register_state(command::CommandQueue{}));
  return states;
}

/// The controls the queued commands add, in queue order.
std::vector<desc::UIControl> queued_controls(ClientStateRegistry& states) {
  std::vector<desc::UIControl> controls;
  // Taking empties the queue, so a second call sees just the commands queued since.
  for (auto& queued : states.require_mut<command::CommandQueue>().take()) {
    // The cast to a reference throws if another kind of command was queued, and the `get` below
    // throws for a removal. Both fail the test.
    auto& gui = dynamic_cast<GuiCommand&>(*queued);
    controls.push_back(std::get<GuiCommand::Add>(gui.change).control);
  }
  return controls;
}

TEST(UiOperator, ButtonsAndTogglesShareOneIdSequenceAndQueueTheirControlsInCallOrder) {
  ClientStateRegistry states = control_states();
  EXPECT_EQ(UiOperator::of(states).add(ButtonType{"Reset"}), 0u);
  EXPECT_EQ(UiOperator::of(states).add(ToggleType{"Grid", true}), 1u);
  EXPECT_EQ(UiOperator::of(states).add(ButtonType{"Reset"}), 2u) << "a repeated label is a new control";
  // The counter holds the next free id: after 0, 1 and 2 were handed out it stands at 3.
  EXPECT_EQ(states.require<CtrlIdState>().next, 3u);

  const std::vector<desc::UIControl> controls = queued_controls(states);
  ASSERT_EQ(controls.size(), 3u);
  const auto& reset = std::get<desc::Button>(controls[0]);
  EXPECT_EQ(reset.label, "Reset");
  EXPECT_EQ(reset.ctrl_id, 0u);
  const auto& grid = std::get<desc::Toggle>(controls[1]);
  EXPECT_EQ(grid.label, "Grid");
  EXPECT_TRUE(grid.default_value);
  EXPECT_EQ(grid.ctrl_id, 1u);
  EXPECT_EQ(desc::ctrl_id(controls[2]), 2u);
}

TEST(UiOperator, AToggleIsKnownAtItsDefaultBeforeAnyChangeAndAButtonHasNoValue) {
  ClientStateRegistry states = control_states();
  UiOperator::of(states).add(ToggleType{"on", true});
  UiOperator::of(states).add(ButtonType{"press"});
  UiOperator::of(states).add(ToggleType{"off", false});
  const input::Input& input = states.require<input::Input>();
  // The button took id 1 and left no value, hence the gap between keys 0 and 2.
  EXPECT_EQ(input.inspector_state.values, (std::map<std::uint64_t, bool>{{0, true}, {2, false}}));
  EXPECT_TRUE(input.ctrl_events.changed.empty()) << "a default is no change event";
}

TEST(UiOperator, AMissingStateFaultsNamingIt) {
  ClientStateRegistry states;
  // `CtrlIdState` is the one left out, so the fault must name that type and not one of the two
  // present.
  ASSERT_TRUE(states.register_state(input::Input{}));
  ASSERT_TRUE(states.register_state(command::CommandQueue{}));
  EXPECT_EQ(fault_of([&] { (void)UiOperator::of(states); }), "Type not found: tarven_render::gui::CtrlIdState");
}

}  // namespace
}  // namespace tarven_render::gui
