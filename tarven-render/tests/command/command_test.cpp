/*
 * Checks the way from a client change to the service's world. Pushed commands wait in a
 * CommandQueue and option changes in a Tracked value, both held in the ClientStateRegistry; a sync
 * system's flush moves what is pending into the frame's CommandList, and applying a frame runs its
 * list against a world. A flush also clears what it sent, so a second one without a new change
 * adds nothing. The last tests apply an options command directly and look at what it queues for
 * the editor.
 */
#include <gtest/gtest.h>

#include "support/fault_of.hpp"
#include "support/recorded_commands.hpp"
#include "tarven_render/command/command_queue.hpp"
#include "tarven_render/command/tracked.hpp"
#include "tarven_render/options/tracked_options_sync_system.hpp"
#include "velkora_editor/editor/viewer_commands.hpp"

namespace tarven_render::command {
namespace {

using framework::state::ClientStateRegistry;
using options::AppOptions;
using testing::labels_of;
using testing::recorded;

TEST(SyncFrame, AppliesItsCommandsInListOrderAndIsLeftEmpty) {
  SyncFrame frame;
  // The labels are out of numeric order, so a frame that sorted its commands would fail.
  for (const char* label : {"2", "1", "3"}) frame.commands.push_back(recorded(label));
  app_framework::ecs::World world;
  std::move(frame).apply(world);
  EXPECT_EQ(world.resource<testing::Applied>().labels, (std::vector<std::string>{"2", "1", "3"}));
  // apply is called on an rvalue but has to clear the list itself, since the frame object outlives
  // the call.
  EXPECT_TRUE(frame.commands.empty());
}

TEST(CommandQueueSyncSystem, MovesTheQueueToTheFrameInCallOrderAndEmptiesIt) {
  ClientStateRegistry states;
  ASSERT_TRUE(states.register_state(CommandQueue{}));
  for (const char* label : {"first", "second", "third"}) states.require_mut<CommandQueue>().push(recorded(label));
  CommandList frame;
  // A command is already in the frame; the flush has to append behind it and leave it in place.
  frame.push_back(recorded("poses"));
  CommandQueueSyncSystem{}.flush(states, frame);
  EXPECT_EQ(states.require<CommandQueue>().len(), 0u);
  EXPECT_EQ(labels_of(std::move(frame)), (std::vector<std::string>{"poses", "first", "second", "third"}));

  CommandList next;
  CommandQueueSyncSystem{}.flush(states, next);
  EXPECT_TRUE(next.empty());
}

TEST(CommandQueueSyncSystem, WithoutItsQueueFaultsNamingIt) {
  ClientStateRegistry states;
  CommandList frame;
  // The system requires its queue: a registry without one is a fault, not an empty flush.
  EXPECT_EQ(testing::fault_of([&] { CommandQueueSyncSystem{}.flush(states, frame); }),
            "Type not found: tarven_render::command::CommandQueue");
}

TEST(TrackedOptions, ChangesBetweenTwoFlushesSendOneCommandWithTheFinalValue) {
  ClientStateRegistry states;
  ASSERT_TRUE(states.register_state(Tracked<AppOptions>(AppOptions{})));
  auto& tracked = states.require_mut<Tracked<AppOptions>>();
  const options::TrackedOptionsSyncSystem system;

  CommandList unchanged;
  system.flush(states, unchanged);
  EXPECT_TRUE(unchanged.empty());

  // The middle write differs from the other two, and the single command carries the value found at
  // the flush: true, false, true gives true.
  tracked.modify().left_panel_vis = true;
  tracked.modify().left_panel_vis = false;
  tracked.modify().left_panel_vis = true;
  CommandList first;
  system.flush(states, first);
  ASSERT_EQ(first.size(), 1u);
  const auto* sent = dynamic_cast<const TrackedSyncCmd<AppOptions>*>(first[0].get());
  ASSERT_NE(sent, nullptr);
  EXPECT_TRUE(sent->value().left_panel_vis);
  EXPECT_FALSE(tracked.changed());

  CommandList second;
  system.flush(states, second);
  EXPECT_TRUE(second.empty());
}

TEST(TrackedOptions, MarkingThroughSharedAccessSendsTheValueAgain) {
  // The object is const, yet marking and taking both work: the change mark can be set and cleared
  // through const access.
  const Tracked<AppOptions> tracked(AppOptions{});
  EXPECT_EQ(tracked.take_sync_command(), nullptr);
  tracked.mark_changed();
  EXPECT_NE(tracked.take_sync_command(), nullptr);
  EXPECT_EQ(tracked.take_sync_command(), nullptr);
}

TEST(TrackedOptions, WithoutTheTrackedStateTheSystemFaultsNamingIt) {
  ClientStateRegistry states;
  CommandList frame;
  EXPECT_EQ(testing::fault_of([&] { options::TrackedOptionsSyncSystem{}.flush(states, frame); }),
            "Type not found: tarven_render::command::Tracked<tarven_render::options::AppOptions>");
}

TEST(AppOptions, TheLeftPanelSwitchRevealsOrHidesScenesThenGizmos) {
  using velkora_editor::workspace::SelectionAction;
  using velkora_editor::workspace::ViewerCommand;
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    app_framework::ecs::World world;
    world.insert_resource(velkora_editor::editor::ViewerCommands{});
    AppOptions options;
    options.left_panel_vis = shown;
    std::move(TrackedSyncCmd<AppOptions>(options)).apply(world);
    const auto& queued = world.resource<velkora_editor::editor::ViewerCommands>().commands;
    ASSERT_EQ(queued.size(), 2u);
    const SelectionAction action = shown ? SelectionAction::Reveal : SelectionAction::Hide;
    for (std::size_t i = 0; i < 2; ++i) {
      const auto& select = std::get<ViewerCommand::Select>(queued[i].value);
      EXPECT_EQ(select.action, action);
      const std::string title = i == 0 ? "Scenes" : "Gizmos";
      EXPECT_TRUE(select.selection.selects(title));
      // The longer title guards against prefix matching: a selection of "Scenes" must not also
      // take "Scenes 2".
      EXPECT_FALSE(select.selection.selects(title + " 2"));
    }
  }
}

TEST(AppOptions, WithoutTheEditorNothingHappens) {
  app_framework::ecs::World world;
  AppOptions options;
  options.left_panel_vis = true;
  // Applying the command without the editor's queue must neither fault nor create the queue.
  std::move(TrackedSyncCmd<AppOptions>(options)).apply(world);
  EXPECT_FALSE(world.contains_resource<velkora_editor::editor::ViewerCommands>());
}

}  // namespace
}  // namespace tarven_render::command
