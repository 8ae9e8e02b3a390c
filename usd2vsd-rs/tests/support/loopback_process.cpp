/*
 * Runs a server as a child process, with its standard output on a pipe and its standard error in a
 * log file. The constructor returns only once the child has printed its port, so url() can be used
 * straight away. Stopping sends SIGTERM, waits for the child and closes the pipe. The two command
 * builders at the end supply argument lists for the constructor, which needs a full program path
 * first because posix_spawn does not search PATH.
 */
#include "support/loopback_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace usd2vsd_rs::testing {

namespace {

/// The port of the first line naming one, read within a bounded number of waits.
int read_port(int fd) {
  // Kept across reads, since the port line may arrive in pieces.
  std::string text;
  // The non-digit after the number proves that it is complete: if a read ends at "port 80" and the
  // next brings "80\n", the result is 8080, not 80.
  const std::regex port_pattern("port (\\d+)\\D");
  // At most 200 waits of 100 ms, about 20 seconds; a read that brings no port uses up a turn too.
  for (int wait = 0; wait < 200; ++wait) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[256];
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    // Zero means that the child closed its output, usually by exiting, so more waiting is
    // pointless.
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    std::smatch match;
    if (std::regex_search(text, match, port_pattern)) return std::stoi(match[1]);
  }
  throw std::runtime_error("the loopback server did not report its port: " + text);
}

}  // namespace

LoopbackProcess::LoopbackProcess(const std::vector<std::string>& argv, const std::filesystem::path& log_file)
    : log_file_(log_file) {
  int out[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; the dup2 copy on standard
  // output does not inherit the flag.
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  int spawned = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  // The parent's write end is closed next, as read_port would otherwise never see end of file when
  // the child dies.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  // The pipe stays open while the process runs: a write after the port line must not
  // end it with SIGPIPE.
  stdout_fd_ = out[0];
  // A constructor that throws gets no destructor call, so the child and the pipe must be released
  // here.
  try {
    port_ = read_port(stdout_fd_);
  } catch (...) {
    stop();
    throw;
  }
}

LoopbackProcess::~LoopbackProcess() { stop(); }

void LoopbackProcess::stop() {
  // Resetting both members makes a second call do nothing.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (stdout_fd_ >= 0) ::close(stdout_fd_);
  stdout_fd_ = -1;
}

std::string LoopbackProcess::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LoopbackProcess::log() const {
  std::ifstream in(log_file_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> http_server_command(const std::filesystem::path& folder) {
  // Port 0 lets the system pick a free port, and -u makes Python print it unbuffered.
  return {"/usr/bin/python3", "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", folder.string(), "0"};
}

std::vector<std::string> loopback_server_command(const std::vector<std::string>& arguments) {
  // Tests run in a scratch folder: the script is found from the repository's testdata/.
  const char* testdata = std::getenv("TARVEN_TESTDATA");
  const std::filesystem::path script =
      std::filesystem::path(testdata ? testdata : "testdata") / ".." / "usd2vsd-rs" / "tests" / "support" / "loopback_server.py";
  std::vector<std::string> argv{"/usr/bin/python3", "-u", script.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

}  // namespace usd2vsd_rs::testing
