#pragma once

// Opening an address with the desktop's opener: `xdg-open` started directly (no shell),
// the address its one argument, waited for.

#include <expected>
#include <string>
#include <string_view>

namespace tarven_viewer::viewer::platform::native {

/// The desktop's opener, found on PATH.
inline constexpr const char* kOpenCommand = "xdg-open";

struct OpenUrlError {
  /// The opener could not be started (`error` is the system's error number), or it ran
  /// and did not exit with status 0.
  enum class Kind { LaunchFailed, NonZeroExit };
  Kind kind;
  int error = 0;

  /// "failed to launch open: {system error}" or "open returned a non-zero exit status".
  std::string message() const;
};

/// Runs the opener with `address` as its single argument and waits for it to end.
std::expected<void, OpenUrlError> open_url(std::string_view address);

}  // namespace tarven_viewer::viewer::platform::native
