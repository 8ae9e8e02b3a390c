/*
 * Exercises how queued GUI commands edit the control lists held by the `InspectorControls`
 * resource of an ECS world. One test takes the whole path: operator calls queue commands in the
 * client states, a flush moves them into a sync frame, and applying the frame changes the world.
 * The others apply single commands directly, to pin down replacement, removal and what happens
 * when the list or the resource is absent.
 */
#include "tarven_render/gui/gui_command.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tarven_render/command/command_queue.hpp"
#include "tarven_render/gui/ui_operator.hpp"
#include "velkora_editor/inspector/inspector.hpp"

namespace tarven_render::gui {
namespace {

namespace desc = velkora_editor::inspector::desc;
using velkora_editor::inspector::InspectorControls;

// Applying consumes a command, so the helper takes its own copy and callers can pass temporaries.
void apply(app_framework::ecs::World& world, GuiCommand command) { std::move(command).apply(world); }

/// The scenes view's controls as "id:label", in list order.
std::vector<std::string> scenes_controls(app_framework::ecs::World& world) {
  std::vector<std::string> rows;
  // `at` creates no entry, so a view that was never made fails the test here instead of reading as
  // an empty list.
  for (const desc::UIControl& control : world.resource<InspectorControls>().views.at("tarven::scenes").controls())
    rows.push_back(std::to_string(desc::ctrl_id(control)) + ":" +
                   std::visit([](const auto& c) { return c.label; }, control));
  return rows;
}

TEST(GuiCommand, ControlsQueuedBeforeOneSyncAppearInTheScenesViewInIdOrder) {
  framework::state::ClientStateRegistry states;
  ASSERT_TRUE(states.register_state(input::Input{}));
  ASSERT_TRUE(states.register_state(CtrlIdState{}));
  ASSERT_TRUE(states.register_state(command::CommandQueue{}));
  UiOperator::of(states).add(ButtonType{"first"});
  UiOperator::of(states).add(ButtonType{"second"});
  UiOperator::of(states).add(ToggleType{"third", true});
  command::SyncFrame frame;
  // The flush moves all three queued commands into one frame, so a single apply must reproduce the
  // call order.
  command::CommandQueueSyncSystem{}.flush(states, frame.commands);

  app_framework::ecs::World world;
  world.init_resource<InspectorControls>();
  std::move(frame).apply(world);
  EXPECT_EQ(scenes_controls(world), (std::vector<std::string>{"0:first", "1:second", "2:third"}));
  EXPECT_EQ(world.resource<InspectorControls>().views.size(), 1u) << "only the scenes view gets them";
}

TEST(GuiCommand, AKnownIdKeepsItsPlaceAndARemovalKeepsTheOthersInOrder) {
  app_framework::ecs::World world;
  world.init_resource<InspectorControls>();
  for (std::uint64_t id : {0, 1, 2}) apply(world, GuiCommand(GuiCommand::Add{desc::Button{"b" + std::to_string(id), id}}));
  // Id 1 is taken by the button "b1". The toggle replaces it in the middle slot, although the kind
  // of control changes, instead of being appended after "b2".
  apply(world, GuiCommand(GuiCommand::Add{desc::Toggle{"t1", false, 1}}));
  EXPECT_EQ(scenes_controls(world), (std::vector<std::string>{"0:b0", "1:t1", "2:b2"}));
  apply(world, GuiCommand(GuiCommand::Remove{0}));
  // No control has id 7, so this removal must leave the list as it is.
  apply(world, GuiCommand(GuiCommand::Remove{7}));
  EXPECT_EQ(scenes_controls(world), (std::vector<std::string>{"1:t1", "2:b2"}));
}

TEST(GuiCommand, WithoutTheScenesListARemovalMakesNone) {
  app_framework::ecs::World world;
  world.init_resource<InspectorControls>();
  apply(world, GuiCommand(GuiCommand::Remove{0}));
  EXPECT_TRUE(world.resource<InspectorControls>().views.empty());
}

TEST(GuiCommand, WithoutInspectorControlsNothingIsShownOrMade) {
  app_framework::ecs::World world;
  apply(world, GuiCommand(GuiCommand::Add{desc::Button{"b", 0}}));
  apply(world, GuiCommand(GuiCommand::Remove{0}));
  EXPECT_FALSE(world.contains_resource<InspectorControls>());
}

}  // namespace
}  // namespace tarven_render::gui
