#pragma once

// Runs a check in a child made by fork(), for what a process can do after a fork.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <exception>
#include <string>

/// Why a case that forks once the process's threads have run cannot hold in this build,
/// or nullptr. GCC 12's AddressSanitizer takes no lock of its allocator around fork(): a
/// child forked while another thread was inside malloc or free inherits that allocator's
/// lock held, and hangs at its first allocation of the same size (3 runs in some 1,300 of
/// a pool's fork test, never in a build without it).
inline const char* fork_beside_threads_unsound() {
#if defined(__SANITIZE_ADDRESS__)
  return "under AddressSanitizer a child forked beside threads that allocate may inherit its allocator locked";
#else
  return nullptr;
#endif
}

/// Forks; the child runs `body`, which returns what went wrong (empty when nothing
/// did), sends that to the parent and ends at once (_exit). Returns the child's
/// report, or why there is none: a child still running after `timeout` (a hang) is
/// killed and reported as "timed out", one that crashes as "ended with status ...".
template <class Body>
std::string in_forked_child(Body&& body, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
  int channel[2];
  if (pipe(channel) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    close(channel[0]);
    std::string report;
    try {
      report = body();
    } catch (const std::exception& e) {
      report = std::string("threw: ") + e.what();
    }
    for (std::size_t sent = 0; sent < report.size();) {
      const ssize_t n = write(channel[1], report.data() + sent, report.size() - sent);
      if (n <= 0) _exit(2);
      sent += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(channel[1]);
  std::string report;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool timed_out = false;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{channel[0], POLLIN, 0};
    const int ready = left.count() > 0 ? poll(&readable, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      timed_out = true;
      break;
    }
    char buffer[4096];
    const ssize_t n = read(channel[0], buffer, sizeof buffer);
    if (n <= 0) break;
    report.append(buffer, static_cast<std::size_t>(n));
  }
  close(channel[0]);
  if (timed_out) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (timed_out) return "timed out";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "ended with status " + std::to_string(status);
  return report;
}
