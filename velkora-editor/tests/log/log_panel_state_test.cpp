/*
 * Checks the state behind the log panel: how records become display text, which entries pass the
 * level and text filters, and how the oldest entry is dropped at capacity. Records enter by push
 * or by draining a queue, and `visible` holds the positions of the entries that pass. The fixed
 * ring underneath is tested on its own.
 */
#include "velkora_editor/log/log_panel_state.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tarven_utils/fault.hpp"

namespace velkora_editor::log {
namespace {

using tarven_log::Level;

tarven_log::sink::LogRecord panel_record(std::string message, Level level = Level::Info, std::string fields = {}) {
  auto record = tarven_log::sink::LogRecord::synthetic(level, "test", std::move(message));
  record.fields = std::move(fields);
  return record;
}

std::vector<std::string> shown(const LogPanelState& state) {
  std::vector<std::string> texts;
  // `visible` holds indices into `entries`, so this also fails when eviction leaves them pointing
  // at the wrong records.
  for (std::size_t i = 0; i < state.visible.size(); ++i) texts.push_back(state.entries[state.visible[i]].display_text);
  return texts;
}

TEST(LogPanelTexts, LevelsAreRightAlignedInSixColumnsAndTheDisplayJoinsMessageAndFields) {
  const std::vector<std::pair<Level, std::string>> levels = {
      {Level::Error, " ERROR"}, {Level::Warn, "  WARN"}, {Level::Info, "  INFO"},
      {Level::Debug, " DEBUG"}, {Level::Trace, " TRACE"}};
  for (const auto& [level, text] : levels) EXPECT_EQ(panel_level_text(level), text);
  EXPECT_EQ(panel_display_text(panel_record("msg")), "msg");
  EXPECT_EQ(panel_display_text(panel_record("", Level::Info, "a = 1")), "a = 1");
  EXPECT_EQ(panel_display_text(panel_record("msg", Level::Info, "a = 1 b = 2")), "msg a = 1 b = 2");
}

TEST(LogPanelState, TheOldestEntryGivesWayAndTheSameRecordsStayVisible) {
  LogPanelState state;
  state.min_level = Level::Warn;
  // Entry 0 is shown, entry 1 is not, then every third entry is shown.
  for (std::size_t i = 0; i < LOG_PANEL_ENTRIES; ++i) {
    // The shown entries are 0, 3, 6 and so on, which makes the first eviction hit a shown entry
    // and the second a hidden one.
    const bool warn = i == 0 || (i >= 2 && i % 3 == 0);
    state.push(panel_record(std::to_string(i), warn ? Level::Warn : Level::Info));
  }
  auto before = shown(state);
  ASSERT_EQ(before.front(), "0");
  // The ring is full, so this evicts the shown "0". The new record is below Warn, so the visible
  // list only loses its front.
  state.push(panel_record("new info"));
  EXPECT_EQ(state.entries.size(), LOG_PANEL_ENTRIES);
  EXPECT_EQ(state.entries[0].display_text, "1");
  before.erase(before.begin());
  EXPECT_EQ(shown(state), before);

  state.push(panel_record("new warn", Level::Warn));  // evicts the hidden "1"
  // The evicted "1" was hidden, so nothing leaves the list, although every remaining index moves
  // down by one.
  before.push_back("new warn");
  EXPECT_EQ(shown(state), before);
}

TEST(LogPanelState, FiltersByCaseSensitiveTextInMessageOrFieldsAndByLevel) {
  LogPanelState state;
  state.push(panel_record("Motor hot", Level::Warn));
  state.push(panel_record("motor ok", Level::Info));
  state.push(panel_record("joint", Level::Info, "motor = 3"));
  state.push(panel_record("debug motor", Level::Debug));
  // Without any settings Info passes and Debug does not, and the fields are joined to the message.
  EXPECT_EQ(shown(state), (std::vector<std::string>{"Motor hot", "motor ok", "joint motor = 3"}));

  state.filter = "motor";
  // Changing the filter or the level does not touch `visible`; refresh() works it out again from
  // the stored entries.
  state.refresh();
  EXPECT_EQ(shown(state), (std::vector<std::string>{"motor ok", "joint motor = 3"}));
  // push() applies the current filter itself, so no refresh is needed for these two.
  state.push(panel_record("Motor again"));
  state.push(panel_record("motor again"));
  EXPECT_EQ(shown(state), (std::vector<std::string>{"motor ok", "joint motor = 3", "motor again"}));

  state.filter.clear();
  state.min_level = Level::Warn;
  state.refresh();
  EXPECT_EQ(shown(state), (std::vector<std::string>{"Motor hot"}));
  state.push(panel_record("later info"));
  // Four, two and one pushes: filtered records are stored too, so lowering the level brings them
  // back.
  EXPECT_EQ(state.entries.size(), 7u);
  state.min_level = Level::Info;
  state.refresh();
  EXPECT_EQ(shown(state), (std::vector<std::string>{"Motor hot", "motor ok", "joint motor = 3", "Motor again",
                                                    "motor again", "later info"}));
}

TEST(LogPanelState, ClearEmptiesTheEntriesAndLeavesTheQueueForTheNextDrain) {
  LogPanelState state;
  PanelQueue queue(10);
  queue.force_push(panel_record("drained"));
  state.drain(queue);
  // Still in the queue when clear() runs, which touches only the entries and the visible list.
  queue.force_push(panel_record("waiting"));
  state.clear();
  EXPECT_EQ(state.entries.size(), 0u);
  EXPECT_EQ(state.visible.size(), 0u);
  state.drain(queue);
  EXPECT_EQ(shown(state), std::vector<std::string>{"waiting"});
}

TEST(FixedRing, FaultsOutsideItsEntriesAndWhenFull) {
  FixedRing<int> ring(2);
  ring.push_back(1);
  ring.push_back(2);
  EXPECT_THROW(ring.push_back(3), tarven_utils::Fault);
  ring.pop_front();
  ring.push_back(3);
  // Index 0 is the oldest remaining entry, so after the pop it is 2 and no longer 1.
  EXPECT_EQ(ring[0], 2);
  EXPECT_EQ(ring[1], 3);
  try {
    (void)ring[2];
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "Out of bounds access");
  }
}

}  // namespace
}  // namespace velkora_editor::log
