#pragma once

// The process's identity on the desktop: its name and the application icon. Both are
// set on the main thread only (where the desktop looks for them).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "app_framework/window/window.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::native_window {

inline constexpr std::string_view kProcessName = "TarvenSim";

enum class IdentityError : std::uint8_t { NotMainThread, InvalidImage };

/// "macOS application identity must be configured on the main thread" or "embedded
/// TarvenSim PNG is not a valid macOS image".
std::string_view message(IdentityError error);

/// The icon PNG built into the program.
std::span<const std::byte> application_icon_png();

/// Names the process "TarvenSim" (the main thread's name, which /proc/<pid>/comm shows);
/// `NotMainThread` elsewhere.
std::expected<void, IdentityError> set_process_name();

/// Gives `window` the built-in icon (its RGBA pixels); `NotMainThread` off the main
/// thread, `InvalidImage` when the PNG does not decode. A failure leaves `window` as it was.
std::expected<void, IdentityError> set_application_icon(app_framework::window::Window& window);

/// The process-name step's error, kept until pre-start-up reports it (resource).
struct PendingIdentityDiagnostic {
  IdentityError error;
};

}  // namespace tarvenapp::native_window

TARVEN_TYPE_NAME(tarvenapp::native_window::PendingIdentityDiagnostic,
                 "tarvenapp::native_window::PendingIdentityDiagnostic");
