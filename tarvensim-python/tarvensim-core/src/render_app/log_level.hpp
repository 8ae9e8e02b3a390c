#pragma once

#include <cstdint>
#include <string_view>

namespace tarvensim_python::render_app {

/// The logger level code of the render client (0 trace … 4 error) for a level name:
/// "error", "warn", "info", "debug", "trace" in any letter case, or the number 1
/// (error) to 5 (trace) with an optional leading "+". Anything else is warn.
std::uint64_t parse_log_level(std::string_view text);

}  // namespace tarvensim_python::render_app
