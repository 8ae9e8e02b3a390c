#include "child_process.hpp"

#include "child_protocol.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace common_compiler::mesh {

namespace {

namespace protocol = child_protocol;

// A descriptor numbered above the standard streams': the child's are made by number, so
// a stream this process has closed must not have lent its number to the channel.
int above_standard_streams(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  ::close(fd);
  errno = error;
  return moved;
}

// How the child starts: its end of the channel at `kChannel`, its standard streams on
// /dev/null, no other descriptor of this process (one another thread opened without
// close-on-exec, say), no blocked signal, every signal at its default action (a crash
// reporter's handlers, an ignored SIGPIPE).
class ChildStart {
public:
  explicit ChildStart(int channel)
      : actions_made_(posix_spawn_file_actions_init(&actions_) == 0),
        attributes_made_(posix_spawnattr_init(&attributes_) == 0) {
    failed_ = actions_made_ && attributes_made_ ? 0 : ENOMEM;
    if (failed_ != 0) return;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    for (const int step :
         {posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0),
          posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0),
          posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO),
          posix_spawn_file_actions_adddup2(&actions_, channel, protocol::kChannel),
          posix_spawn_file_actions_addclosefrom_np(&actions_, protocol::kChannel + 1),
          posix_spawnattr_setsigmask(&attributes_, &none), posix_spawnattr_setsigdefault(&attributes_, &all),
          posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF)})
      if (failed_ == 0) failed_ = step;
  }
  ChildStart(const ChildStart&) = delete;
  ChildStart& operator=(const ChildStart&) = delete;
  ~ChildStart() {
    if (actions_made_) posix_spawn_file_actions_destroy(&actions_);
    if (attributes_made_) posix_spawnattr_destroy(&attributes_);
  }

  /// The child's process id, or the error number it could not be started with.
  std::expected<pid_t, int> spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    if (failed_ != 0) return std::unexpected(failed_);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (const int error = posix_spawn(&child, program.c_str(), &actions_, &attributes_, argv.data(), environ); error != 0)
      return std::unexpected(error);
    return child;
  }

private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
  bool actions_made_;
  bool attributes_made_;
  int failed_ = 0;
};

// Sends `request`, then shuts the channel for writing, while reading everything the child
// writes until it closes the channel; none once the deadline has passed. A child that
// stops reading (it failed before its request) ends the sending, not the exchange.
std::optional<std::string> exchange(int channel, std::string_view request, std::chrono::steady_clock::time_point deadline) {
  std::string reply;
  char buffer[1 << 16];
  bool sending = true;
  for (;;) {
    if (sending && request.empty()) {
      ::shutdown(channel, SHUT_WR);
      sending = false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd ready{channel, static_cast<short>(sending ? POLLIN | POLLOUT : POLLIN), 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    if (sending && (ready.revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t sent = ::send(channel, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent > 0) request.remove_prefix(static_cast<std::size_t>(sent));
      else if (errno != EINTR && errno != EAGAIN) request = {};
    }
    if ((ready.revents & (POLLIN | POLLERR | POLLHUP)) == 0) continue;
    const ssize_t count = ::recv(channel, buffer, sizeof buffer, MSG_DONTWAIT);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) return reply;
    reply.append(buffer, static_cast<std::size_t>(count));
  }
}

// Why a child that sent no whole reply ended, from its status and its processor time.
std::string ending(const ChildLimits& limits, pid_t waited, int status, const rusage& usage) {
  if (waited >= 0 && WIFSIGNALED(status)) {
    const auto cpu_used = std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec);
    if (WTERMSIG(status) == SIGXCPU || (WTERMSIG(status) == SIGKILL && cpu_used >= limits.cpu))
      return fmt::format("used more than {} s of processor time", limits.cpu.count());
    return fmt::format("crashed (signal {})", WTERMSIG(status));
  }
  if (waited >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == protocol::kOutOfMemory)
    return fmt::format("ran out of its {} MiB of memory", limits.memory_bytes >> 20);
  return fmt::format("ended with status {}", waited >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

}  // namespace

std::expected<std::string, std::string> run_in_child(const ChildLimits& limits, const std::filesystem::path& program,
                                                     std::string_view request) {
  auto not_started = [&](int error) {
    return std::unexpected(fmt::format("could not be started: {}: {}", program.string(), std::strerror(error)));
  };
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return not_started(errno);
  const int channel = ends[0];
  const int child_end = above_standard_streams(ends[1]);
  if (child_end < 0) {
    const int error = errno;
    ::close(channel);
    return not_started(error);
  }
  const auto child = ChildStart(child_end).spawn(
      program, {program.string(), std::to_string(limits.cpu.count()), std::to_string(limits.memory_bytes)});
  ::close(child_end);
  if (!child) {
    ::close(channel);
    return not_started(child.error());
  }
  const std::optional<std::string> reply = exchange(channel, request, std::chrono::steady_clock::now() + limits.wall);
  ::close(channel);
  if (!reply) ::kill(*child, SIGKILL);
  int status = 0;
  rusage usage{};
  pid_t waited;
  while ((waited = ::wait4(*child, &status, 0, &usage)) < 0 && errno == EINTR) {
  }
  if (!reply) return std::unexpected(fmt::format("did not finish within {} s", limits.wall.count()));
  // A parent that ignores SIGCHLD has its children reaped at once: the reply decides.
  const bool exited_normally = waited < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
  if (exited_normally && !reply->empty()) {
    if ((*reply)[0] == protocol::kResult) return reply->substr(1);
    return std::unexpected(fmt::format("failed: {}", std::string_view(*reply).substr(1)));
  }
  return std::unexpected(ending(limits, waited, status, usage));
}

}  // namespace common_compiler::mesh
