#include "tarven_viewer/viewer/platform/native/open_url.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <system_error>

#include <fmt/format.h>

extern char** environ;

namespace tarven_viewer::viewer::platform::native {

std::string OpenUrlError::message() const {
  if (kind == Kind::LaunchFailed)
    return fmt::format("failed to launch open: {}", std::system_category().message(error));
  return "open returned a non-zero exit status";
}

std::expected<void, OpenUrlError> open_url(std::string_view address) {
  // Started directly, not through a shell: the address reaches the opener as one
  // argument whatever characters it holds.
  std::string command = kOpenCommand;
  std::string argument(address);
  char* argv[] = {command.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (const int started = posix_spawnp(&child, kOpenCommand, nullptr, nullptr, argv, environ); started != 0)
    return std::unexpected(OpenUrlError{OpenUrlError::Kind::LaunchFailed, started});
  int status = 0;
  while (waitpid(child, &status, 0) == -1) {
    if (errno != EINTR) return std::unexpected(OpenUrlError{OpenUrlError::Kind::LaunchFailed, errno});
  }
  // Ended by a signal counts as a failed run, like any status but 0.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::unexpected(OpenUrlError{OpenUrlError::Kind::NonZeroExit});
  return {};
}

}  // namespace tarven_viewer::viewer::platform::native
