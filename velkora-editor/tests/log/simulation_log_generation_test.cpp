/*
 * Tests one run of the simulation log writer: records enter through the sink, cross a bounded
 * channel and are written by a separate thread through a ByteWriter. Fake writers that block, fail
 * or throw stand in for the file, which makes a full channel or a broken disk reproducible. Panels
 * added to the sink receive the writer's complaints, and the tests drain them after shutdown, when
 * the thread can no longer add any.
 */
#include "velkora_editor/log/simulation_log_generation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "app_framework_testing/hang_limit.hpp"
#include "velkora_editor_testing/log_fixtures.hpp"

namespace velkora_editor::log {
namespace {

using tarven_log::Level;
using velkora_editor_testing::drain_messages;
using velkora_editor_testing::panel_queue;

tarven_log::sink::LogRecord record(std::string message, Level level = Level::Info) {
  return tarven_log::sink::LogRecord::synthetic(level, "test", std::move(message));
}

/// Keeps what it is given; its first write waits until the test opens the gate.
class GatedWriter final : public ByteWriter {
public:
  // Held jointly by the test and the writer, so the bytes can still be read once the generation
  // has finished with its writer. The mutex guards the other fields while the writer thread runs.
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool blocked = false;
    bool open = false;
    std::string bytes;
  };
  explicit GatedWriter(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  // Raises `blocked` before waiting, which lets a test know that the thread is parked here. The
  // wait releases the mutex so the test can open the gate; `open` is not reset, so later writes
  // pass straight through.
  std::expected<void, std::error_code> write(std::string_view bytes) override {
    std::unique_lock lock(shared_->mutex);
    shared_->blocked = true;
    shared_->changed.notify_all();
    shared_->changed.wait(lock, [&] { return shared_->open; });
    shared_->bytes.append(bytes);
    return {};
  }
  std::expected<void, std::error_code> flush() override { return {}; }

private:
  std::shared_ptr<Shared> shared_;
};

// The write returns an error and does not throw; the text of io_error becomes the tail of the
// message the panel gets.
class FailingWriter final : public ByteWriter {
public:
  std::expected<void, std::error_code> write(std::string_view) override {
    return std::unexpected(std::make_error_code(std::errc::io_error));
  }
  std::expected<void, std::error_code> flush() override { return {}; }
};

class ThrowingWriter final : public ByteWriter {
public:
  std::expected<void, std::error_code> write(std::string_view) override { throw std::runtime_error("boom"); }
  std::expected<void, std::error_code> flush() override { return {}; }
};

// A record takes one line ending in a newline, so this counts the records written.
std::size_t line_count(const std::string& text) { return static_cast<std::size_t>(std::ranges::count(text, '\n')); }

// While the thread is stuck on "first", r0 to r1023 fill the 1024 slots and the remaining 976 of
// the 2000 are dropped. The file therefore ends up with 1 + 1024 lines, and the newest records are
// the ones lost.
TEST(SimulationLogGeneration, DropsRecordsBeyondTheChannelAndWarnsEveryPanelOnce) {
  auto shared = std::make_shared<GatedWriter::Shared>();
  auto generation = SimulationLogGeneration::start(std::make_unique<GatedWriter>(shared));
  ASSERT_TRUE(generation.has_value());
  // Ten slots leave room for repeated warnings, so finding exactly one is a real check and not an
  // effect of a small queue.
  auto first = panel_queue(10);
  auto second = panel_queue(10);
  const auto& sink = generation->sink();
  sink->add_panel(first);
  sink->add_panel(second);

  sink->on_record(record("first"));
  {
    // The writer found the channel empty and flushes "first": it now waits in the write.
    std::unique_lock lock(shared->mutex);
    // Waiting for `blocked` makes sure "first" has left the channel. If it still held a slot, the
    // number of records that fit would depend on timing. The limit turns a hang into a failure.
    ASSERT_TRUE(shared->changed.wait_for(lock, app_framework_testing::kHangLimit, [&] { return shared->blocked; }));
  }
  for (int i = 0; i < 2000; ++i) sink->on_record(record("r" + std::to_string(i)));
  {
    const std::lock_guard lock(shared->mutex);
    shared->open = true;
  }
  shared->changed.notify_all();
  // The gate must be open before this call, since shutdown waits for the thread and the thread
  // waits for the gate. Afterwards the bytes can be read without the lock.
  generation->shutdown();

  EXPECT_EQ(line_count(shared->bytes), 1u + SIMULATION_LOG_CHANNEL_SLOTS);
  EXPECT_NE(shared->bytes.find("test: r1023\n"), std::string::npos);
  EXPECT_EQ(shared->bytes.find("test: r1024\n"), std::string::npos);
  const std::string warning = "simulation.log writer queue is full; dropped newest log records";
  EXPECT_EQ(drain_messages(*first), std::vector<std::string>{warning});
  EXPECT_EQ(drain_messages(*second), std::vector<std::string>{warning});
}

// Running twice in one process shows that the "already reported" state belongs to the generation:
// a second one reports its own failure again.
TEST(SimulationLogGeneration, AFailingWriterIsReportedOncePerGeneration) {
  for (int run = 0; run < 2; ++run) {
    auto generation = SimulationLogGeneration::start(std::make_unique<FailingWriter>());
    ASSERT_TRUE(generation.has_value());
    auto panel = panel_queue();
    generation->sink()->add_panel(panel);
    for (int i = 0; i < 5; ++i) {
      generation->sink()->on_record(record("r", i % 2 == 0 ? Level::Error : Level::Info));
      // The pause gives the thread time to take records separately, so that several writes fail
      // and not just one combined write.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    generation->shutdown();
    EXPECT_EQ(drain_messages(*panel), std::vector<std::string>{"failed to write simulation.log: Input/output error"});
  }
}

// An exception leaving a thread's function would terminate the process, so it has to be caught on
// the writer thread and turned into a panel message.
TEST(SimulationLogGeneration, AWriterThatThrowsIsReportedOnceAndNeverEscapes) {
  auto generation = SimulationLogGeneration::start(std::make_unique<ThrowingWriter>());
  ASSERT_TRUE(generation.has_value());
  auto panel = panel_queue();
  generation->sink()->add_panel(panel);
  generation->sink()->on_record(record("r"));
  generation->shutdown();
  // Whether the thread was gone before Shutdown was sent is up to the scheduler; either
  // way the generation reports one error.
  const auto messages = drain_messages(*panel);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0] == "simulation.log writer thread panicked" ||
              messages[0] == "simulation.log writer thread is unavailable: channel disconnected")
      << messages[0];
}

TEST(SimulationLogGeneration, AClosedSinkIgnoresRecordsAndShutdownIsIdempotent) {
  auto shared = std::make_shared<GatedWriter::Shared>();
  // No thread exists yet, so the gate can be opened without the lock; writes then never wait.
  shared->open = true;
  auto generation = SimulationLogGeneration::start(std::make_unique<GatedWriter>(shared));
  ASSERT_TRUE(generation.has_value());
  // A copy of the handle, so the sink can still be called after the generation has shut down.
  const auto sink = generation->sink();
  sink->on_record(record("kept"));
  generation->shutdown();
  sink->on_record(record("after"));
  // The second call finds the work already done and must return without waiting on a finished
  // thread.
  generation->shutdown();
  EXPECT_EQ(shared->bytes.find("after"), std::string::npos);
  EXPECT_NE(shared->bytes.find("test: kept\n"), std::string::npos);
}

TEST(SimulationLogGeneration, TheWriterThreadCarriesItsName) {
  auto shared = std::make_shared<GatedWriter::Shared>();
  shared->open = true;
  auto generation = SimulationLogGeneration::start(std::make_unique<GatedWriter>(shared));
  ASSERT_TRUE(generation.has_value());
  // Linux keeps the first 15 bytes of "tarven-simulation-log".
  const auto named = [] {
    // Linux lists one folder per thread here, with the thread's name in `comm`. A thread that ends
    // during the scan leaves the name empty, which simply does not match.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream comm(task.path() / "comm");
      std::string name;
      std::getline(comm, name);
      if (name == "tarven-simulati") return true;
    }
    return false;
  };
  // Polls because the new thread may not have set its name when start returns.
  EXPECT_TRUE(velkora_editor_testing::eventually(named));
  generation->shutdown();
}

}  // namespace
}  // namespace velkora_editor::log
