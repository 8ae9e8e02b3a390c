/*
 * Tests how apps in one process share simulation.log through leases. The first acquire opens the
 * file and starts a generation, later ones join it, and releasing the last lease finishes the
 * writing, so the tests reset their leases before reading the file. Failures to open are delivered
 * to the caller's panel and to standard error; those cases run in a child process, where standard
 * error can be captured whole.
 */
#include "velkora_editor/log/simulation_log_lease.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "velkora_editor/log/simulation_log_path.hpp"
#include "velkora_editor_testing/log_fixtures.hpp"

namespace velkora_editor::log {
namespace {

using tarven_log::Level;
using velkora_editor_testing::drain_messages;
using velkora_editor_testing::eventually;
using velkora_editor_testing::in_child;
using velkora_editor_testing::InScratchDir;
using velkora_editor_testing::panel_queue;
using velkora_editor_testing::read_lines;
using velkora_editor_testing::read_text;
using velkora_editor_testing::TestLogController;
using velkora_editor_testing::untimed_lines;

// The first release must leave the file open for the second lease, so "one left" is still written,
// while "none left" finds no generation and is lost.
TEST(SimulationLogLease, TwoLeasesShareOneFileUntilTheLastIsReleased) {
  const InScratchDir dir;
  TestLogController log;
  auto first_panel = panel_queue();
  auto second_panel = panel_queue();
  auto first = SimulationLogLease::acquire(log.controller, first_panel);
  ASSERT_TRUE(first.has_value());
  auto second = SimulationLogLease::acquire(log.controller, second_panel);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(first->generation(), second->generation());
  // One shared sink is what keeps "both" to a single line in the file although two leases are
  // held.
  EXPECT_EQ(first->sink(), second->sink());

  log.log(Level::Info, "app", "both");
  first.reset();
  log.log(Level::Warn, "app", "one left");
  second.reset();
  log.log(Level::Info, "app", "none left");

  // No polling is needed: the last release returns after the pending records are in the file.
  EXPECT_EQ(untimed_lines(dir.path() / "simulation.log"),
            (std::vector<std::string>{" INFO app: both", " WARN app: one left"}));
  EXPECT_TRUE(drain_messages(*first_panel).empty());
  EXPECT_TRUE(drain_messages(*second_panel).empty());
}

TEST(SimulationLogLease, ANewGenerationAppendsToTheFile) {
  const InScratchDir dir;
  TestLogController log;
  auto panel = panel_queue();
  std::uint64_t first_generation = 0;
  {
    auto lease = SimulationLogLease::acquire(log.controller, panel);
    ASSERT_TRUE(lease.has_value());
    first_generation = lease->generation();
    log.log(Level::Info, "app", "first");
  }
  // The earlier lease ended with its scope, so this acquire cannot join a running generation and
  // has to start a new one on the same file.
  auto lease = SimulationLogLease::acquire(log.controller, panel);
  ASSERT_TRUE(lease.has_value());
  EXPECT_NE(lease->generation(), first_generation);
  log.log(Level::Info, "app", "second");
  lease.reset();
  EXPECT_EQ(untimed_lines(dir.path() / "simulation.log"),
            (std::vector<std::string>{" INFO app: first", " INFO app: second"}));
}

TEST(SimulationLogLease, WritesTheRecordsTimeLevelTargetMessageAndFields) {
  const InScratchDir dir;
  TestLogController log;
  auto lease = SimulationLogLease::acquire(log.controller, panel_queue());
  ASSERT_TRUE(lease.has_value());
  auto record = tarven_log::sink::LogRecord::synthetic(Level::Warn, "velkora_editor::log", "msg");
  // Half a second after the epoch prints as 0.500; the second record, three seconds before the
  // epoch, is held at 0.000 and gets no negative time.
  record.timestamp = std::chrono::system_clock::time_point(std::chrono::milliseconds(500));
  // Passed to the sink directly, which lets the test choose the timestamp.
  lease->sink()->on_record(record);
  record.fields = "a = 1";
  record.timestamp = std::chrono::system_clock::time_point(std::chrono::seconds(-3));
  lease->sink()->on_record(record);
  lease.reset();
  EXPECT_EQ(read_text(dir.path() / "simulation.log"),
            "0.500  WARN velkora_editor::log: msg\n0.000  WARN velkora_editor::log: msg a = 1\n");
}

// The lease is still held while the file is read, so the lines must have been flushed during
// normal running. A crash would otherwise lose the records that explain it.
TEST(SimulationLogLease, RecordsReachTheFileWhileTheApplicationRuns) {
  const InScratchDir dir;
  TestLogController log;
  auto lease = SimulationLogLease::acquire(log.controller, panel_queue());
  ASSERT_TRUE(lease.has_value());
  log.log(Level::Info, "app", "starting");
  log.log(Level::Error, "app", "about to crash");
  log.log(Level::Debug, "app", "last words");
  const std::vector<std::string> expected = {" INFO app: starting", "ERROR app: about to crash",
                                             "DEBUG app: last words"};
  EXPECT_TRUE(eventually([&] { return untimed_lines(dir.path() / "simulation.log") == expected; }));
}

TEST(SimulationLogLease, TheFileIsCreatedWithoutExecuteBitsAndNeverTruncated) {
  const InScratchDir dir;
  {
    // The inner scope closes this stream, which puts "kept" in the file before the lease opens it.
    std::ofstream existing(dir.path() / "simulation.log");
    existing << "kept\n";
  }
  TestLogController log;
  {
    auto lease = SimulationLogLease::acquire(log.controller, panel_queue());
    ASSERT_TRUE(lease.has_value());
    log.log(Level::Info, "app", "added");
  }
  const auto lines = read_lines(dir.path() / "simulation.log");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "kept");
  const auto permissions = std::filesystem::status(dir.path() / "simulation.log").permissions();
  EXPECT_EQ(permissions & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
}

// Without the variable the path is built from XDG_STATE_HOME. Neither `state` nor `tarvensim`
// exists beforehand, so acquire has to create both levels.
TEST(SimulationLogLease, UnaskedTheFileGoesToAStateFolderMadeForTheOwnerAlone) {
  const InScratchDir dir;
  unsetenv(SIMULATION_LOG_VARIABLE);
  setenv("XDG_STATE_HOME", (dir.path() / "state").c_str(), 1);
  TestLogController log;
  {
    auto lease = SimulationLogLease::acquire(log.controller, panel_queue());
    ASSERT_TRUE(lease.has_value());
    log.log(Level::Info, "app", "kept in the state folder");
  }
  const std::filesystem::path folder = dir.path() / "state" / "tarvensim";
  EXPECT_EQ(untimed_lines(folder / "simulation.log"), std::vector<std::string>{" INFO app: kept in the state folder"});
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "simulation.log"));
  // Both new folders are checked, since a parent made with default permissions would let others
  // list it. Within the nine permission bits, just the owner's three may be set.
  for (const auto& made : {folder.parent_path(), folder}) {
    EXPECT_EQ(std::filesystem::status(made).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all)
        << made;
  }
}

TEST(SimulationLogLease, AStateFolderThatCannotBeMadeReachesThePanel) {
  const InScratchDir dir;
  unsetenv(SIMULATION_LOG_VARIABLE);
  // A regular file in the place of the parent folder makes creating `state/tarvensim` fail with
  // "Not a directory". The temporary stream closes at the end of the statement.
  std::ofstream(dir.path() / "state") << "a file where the folder would be\n";
  setenv("XDG_STATE_HOME", (dir.path() / "state").c_str(), 1);
  const std::string message = "failed to open simulation.log: " + (dir.path() / "state" / "tarvensim").string() +
                              ": Not a directory";
  const auto [code, err] = in_child([&] {
    TestLogController log;
    auto panel = panel_queue();
    const auto lease = SimulationLogLease::acquire(log.controller, panel);
    const auto record = panel->pop();
    // Exit code 0 means that no lease was given and the panel's first record carries the expected
    // text; the standard error output is compared outside the child.
    return !lease && record && record->message == message ? 0 : 1;
  });
  EXPECT_EQ(code, 0) << err;
  EXPECT_EQ(err, message + "\n");
}

// A directory with the log's name cannot be opened for writing, whatever rights the user running
// the test has.
TEST(SimulationLogLease, AnUnopenableFileReachesEveryPanelAndStandardErrorOnce) {
  const InScratchDir dir;
  std::filesystem::create_directory(dir.path() / "simulation.log");
  const std::string message = "failed to open simulation.log: Is a directory";
  const auto [code, err] = in_child([&] {
    TestLogController log;
    int wrong = 0;
    // Three failed acquires must give three panel messages, one for each app, but a single line on
    // standard error for the whole process.
    for (int app = 0; app < 3; ++app) {
      auto panel = panel_queue();
      const auto lease = SimulationLogLease::acquire(log.controller, panel);
      const auto record = panel->pop();
      // The last pop runs only when the first record was right, and it must find the queue empty:
      // a second message to the same panel counts as wrong.
      if (lease || !record || record->message != message || record->level != Level::Error ||
          record->target != "velkora_editor::log" || panel->pop()) {
        ++wrong;
      }
    }
    return wrong;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(err, message + "\n");
}

}  // namespace
}  // namespace velkora_editor::log
