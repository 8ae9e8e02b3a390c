#include "child_process.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace common_compiler::mesh {

namespace {

// The child's exit statuses, and the first byte of its reply.
constexpr int kOutOfMemory = 3;
constexpr char kResult = 'R';
constexpr char kFailure = 'F';

// The process's writable private memory (VmData), which RLIMIT_DATA bounds. Read with
// plain system calls: the child of a threaded process avoids library locks another
// thread may have held at the fork.
std::size_t data_bytes() {
  char text[8192];
  std::size_t size = 0;
  if (const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC); fd >= 0) {
    ssize_t count;
    while (size < sizeof text - 1 && (count = ::read(fd, text + size, sizeof text - 1 - size)) > 0)
      size += static_cast<std::size_t>(count);
    ::close(fd);
  }
  text[size] = '\0';
  const char* field = std::strstr(text, "VmData:");
  return field == nullptr ? 0 : std::strtoull(field + 7, nullptr, 10) * 1024;
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Sets `resource` to at most `soft` and `hard`, within the hard limit this process
// inherited: an unprivileged process may lower a hard limit but never raise it, so a
// wanted figure above the one found is capped at it (the child then runs within the
// inherited limit, never without one of its own).
bool lower_limit(int resource, rlim_t soft, rlim_t hard) {
  rlimit found{};
  if (::getrlimit(resource, &found) != 0) return false;
  const rlimit lowered{std::min(soft, found.rlim_max), std::min(hard, found.rlim_max)};
  return ::setrlimit(resource, &lowered) == 0;
}

}  // namespace
}  // namespace common_compiler::mesh

// Present when a sanitizer runtime is linked in.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace common_compiler::mesh {
namespace {

// The child ends by the default action of a fault, whatever handlers the process had
// installed (a crash reporter, a fuzz driver saving its input): its end is reported by
// the parent, as an error of the call.
void restore_default_fault_handling() {
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, SIG_DFL);
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(nullptr);
}

[[noreturn]] void run_child(const ChildLimits& limits, const std::function<std::string()>& work, int reply_fd) {
  if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) {
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
  }
  restore_default_fault_handling();
  // Past the soft limit the kernel sends SIGXCPU, past the hard one SIGKILL.
  const auto cpu = static_cast<rlim_t>(limits.cpu.count());
  std::string reply;
  try {
    // Only the soft memory limit is lowered: the hard one stays as found, which a child
    // could not raise to infinity under an inherited finite one.
    if (!lower_limit(RLIMIT_CORE, 0, 0) || !lower_limit(RLIMIT_CPU, cpu, cpu + 1) ||
        !lower_limit(RLIMIT_DATA, data_bytes() + limits.memory_bytes, RLIM_INFINITY)) {
      reply = kFailure + fmt::format("cannot limit its resources: {}", std::strerror(errno));
    } else {
      reply = kResult + work();
    }
  } catch (const std::bad_alloc&) {
    ::_exit(kOutOfMemory);
  } catch (const std::exception& error) {
    reply = kFailure + std::string(error.what());
  }
  write_all(reply_fd, reply);
  ::_exit(0);
}

// Everything the child writes until it closes the pipe, or none once the deadline has
// passed.
std::optional<std::string> read_until_closed(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled <= 0) continue;
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace

std::expected<std::string, std::string> run_in_child(const ChildLimits& limits, const std::function<std::string()>& work) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::unexpected(fmt::format("could not be started: {}", std::strerror(errno)));
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return std::unexpected(fmt::format("could not be started: {}", std::strerror(error)));
  }
  if (child == 0) {
    ::close(pipe_ends[0]);
    run_child(limits, work, pipe_ends[1]);
  }
  ::close(pipe_ends[1]);
  const std::optional<std::string> reply = read_until_closed(pipe_ends[0], std::chrono::steady_clock::now() + limits.wall);
  ::close(pipe_ends[0]);
  if (!reply) ::kill(child, SIGKILL);
  int status = 0;
  rusage usage{};
  pid_t waited;
  while ((waited = ::wait4(child, &status, 0, &usage)) < 0 && errno == EINTR) {
  }
  if (!reply) return std::unexpected(fmt::format("did not finish within {} s", limits.wall.count()));
  // A parent that ignores SIGCHLD has its children reaped at once: the reply decides.
  const bool exited_normally = waited < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
  if (exited_normally && !reply->empty()) {
    if ((*reply)[0] == kResult) return reply->substr(1);
    return std::unexpected(fmt::format("failed: {}", std::string_view(*reply).substr(1)));
  }
  if (waited >= 0 && WIFSIGNALED(status)) {
    const auto cpu_used = std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec);
    if (WTERMSIG(status) == SIGXCPU || (WTERMSIG(status) == SIGKILL && cpu_used >= limits.cpu))
      return std::unexpected(fmt::format("used more than {} s of processor time", limits.cpu.count()));
    return std::unexpected(fmt::format("crashed (signal {})", WTERMSIG(status)));
  }
  if (waited >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == kOutOfMemory)
    return std::unexpected(fmt::format("ran out of its {} MiB of memory", limits.memory_bytes >> 20));
  return std::unexpected(fmt::format("ended with status {}", waited >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1));
}

}  // namespace common_compiler::mesh
