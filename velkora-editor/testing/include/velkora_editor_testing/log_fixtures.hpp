#pragma once

// A log controller over a sink router of its own, a working directory of its own (where
// simulation.log goes), and helpers for the records that reach a panel queue.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app_framework_testing/hang_limit.hpp"
#include "velkora_editor_testing/scratch_dir.hpp"
#include "tarven_log/config/filter_config.hpp"
#include "tarven_log/event.hpp"
#include "tarven_log/runtime/log_controller.hpp"
#include "tarven_log/sink/sink_router.hpp"
#include "velkora_editor/log/simulation_log_path.hpp"
#include "velkora_editor/log/simulation_log_reporter.hpp"

namespace velkora_editor_testing {

/// A controller as the runtime's own set-up makes it, with the router that delivers
/// events to its sinks.
struct TestLogController {
  tarven_log::sink::SinkRouter router;
  tarven_log::runtime::LogController controller{tarven_log::config::FilterConfig{}, {}, router,
                                                tarven_log::Level::Trace};

  void log(tarven_log::Level level, std::string_view target, std::string message) {
    const tarven_log::Metadata metadata{.name = "event", .target = target, .level = level};
    router.on_event(tarven_log::Event(metadata, tarven_log::fields(std::move(message))));
  }
};

/// Makes a scratch directory the working directory while it lives, and simulation.log
/// a file in it (TARVEN_SIMULATION_LOG, relative).
class InScratchDir {
 public:
  InScratchDir() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
    if (const char* chosen = std::getenv(velkora_editor::log::SIMULATION_LOG_VARIABLE)) previous_log_ = chosen;
    setenv(velkora_editor::log::SIMULATION_LOG_VARIABLE, "simulation.log", 1);
  }
  ~InScratchDir() {
    std::filesystem::current_path(previous_);
    if (previous_log_) {
      setenv(velkora_editor::log::SIMULATION_LOG_VARIABLE, previous_log_->c_str(), 1);
    } else {
      unsetenv(velkora_editor::log::SIMULATION_LOG_VARIABLE);
    }
  }
  InScratchDir(const InScratchDir&) = delete;
  InScratchDir& operator=(const InScratchDir&) = delete;
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  ScratchDir dir_;
  std::filesystem::path previous_;
  std::optional<std::string> previous_log_;
};

inline std::shared_ptr<velkora_editor::log::PanelQueue> panel_queue(std::size_t capacity = 100) {
  return std::make_shared<velkora_editor::log::PanelQueue>(capacity);
}

/// The messages of the records waiting in `queue`, oldest first; empties it.
inline std::vector<std::string> drain_messages(velkora_editor::log::PanelQueue& queue) {
  std::vector<std::string> messages;
  while (auto record = queue.pop()) messages.push_back(record->message);
  return messages;
}

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// The file's lines without their time column.
inline std::vector<std::string> untimed_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  for (const std::string& line : read_lines(path)) lines.push_back(line.substr(line.find(' ') + 1));
  return lines;
}

/// Polls `done` every few milliseconds until it comes true or the hang limit passes;
/// whether it came true.
template <class Done>
bool eventually(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + app_framework_testing::kHangLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

/// Runs `body` in a child process with standard error into a pipe; the child's exit
/// code and what it wrote there.
template <class Body>
std::pair<int, std::string> in_child(Body body) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {-1, ""};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    dup2(pipe_ends[1], STDERR_FILENO);
    _exit(body());
  }
  close(pipe_ends[1]);
  std::string text;
  char chunk[4096];
  for (ssize_t got; (got = read(pipe_ends[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(got));
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

}  // namespace velkora_editor_testing
