#pragma once

// The application-shell settings the render service runs with, built from the options
// its client started with.

#include "tarven_render/options/app_options.hpp"
#include "tarvenapp/app/app_settings.hpp"

namespace tarven_render::service {

inline constexpr const char* kServiceTitle = "TarvenRender";

/// Title "TarvenRender"; log level, frame-rate limit and headless from `options`; the
/// options' layout, else the default one, with its flag set; the shell's switches for
/// a render service: off the main thread allowed, playing, no editor toolbar unless
/// `shell_switch`, no selection, vsync as `interactive`, the batch switches passed on.
tarvenapp::app::AppSettings service_settings(const options::AppOptions& options);

/// The log level of a level code: 0 trace, 1 debug, 2 info, 3 warn, 4 (or above) error.
tarven_log::Level log_level_of(std::uint64_t code);

}  // namespace tarven_render::service
