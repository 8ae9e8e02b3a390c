#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <pybind11/pybind11.h>

namespace tarvensim_python::render_app {

/// The logger level code of the render client (0 trace … 4 error) for a level name:
/// "error", "warn", "info", "debug", "trace" in any letter case, or the number 1
/// (error) to 5 (trace) with an optional leading "+". None for any other text.
std::optional<std::uint64_t> parse_log_level(std::string_view text);

/// The code of a `log_level` argument: a text `parse_log_level` reads or an int from 1
/// to 5, as the constructors' docstrings offer. Another text or int raises ValueError
/// "log_level must be \"error\", \"warn\", \"info\", \"debug\" or \"trace\" (any letter
/// case), or 1 to 5, got 'bogus'"; another type (a bool among them) TypeError.
std::uint64_t log_level_argument(pybind11::handle value);

}  // namespace tarvensim_python::render_app
