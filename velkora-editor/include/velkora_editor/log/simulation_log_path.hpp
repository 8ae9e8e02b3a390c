#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace velkora_editor::log {

/// The variable that names the file simulation.log is appended to.
inline constexpr const char* SIMULATION_LOG_VARIABLE = "TARVEN_SIMULATION_LOG";

/// Where simulation.log goes, from the values of TARVEN_SIMULATION_LOG, XDG_STATE_HOME and
/// HOME (null: unset), first that applies:
///   - TARVEN_SIMULATION_LOG when not empty: that file (a relative path from the working
///     folder);
///   - $XDG_STATE_HOME/tarvensim/simulation.log when XDG_STATE_HOME is absolute (the XDG
///     rule: a relative one is ignored);
///   - $HOME/.local/state/tarvensim/simulation.log when HOME is absolute.
/// Otherwise there is no place, and the text says why. Never the working folder unasked:
/// a viewer started in a source checkout would leave the file among the sources.
std::expected<std::filesystem::path, std::string> simulation_log_path(const char* chosen, const char* state_home,
                                                                      const char* home);

/// `simulation_log_path` of the process's environment.
std::expected<std::filesystem::path, std::string> simulation_log_path_from_environment();

}  // namespace velkora_editor::log
