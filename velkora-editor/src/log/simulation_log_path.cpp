/*
 * Picks the simulation log's path from an ordered list of candidates: the chosen path, then the
 * state folder, then the home folder. Only the last function reads the environment, so the choice
 * itself depends on nothing but its arguments.
 */
#include "velkora_editor/log/simulation_log_path.hpp"

#include <cstdlib>

#include "velkora_editor/log/simulation_log_reporter.hpp"

namespace velkora_editor::log {
namespace {

// Null is what std::getenv returns for an unset variable; an empty string fails on its terminator.
bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::expected<std::filesystem::path, std::string> simulation_log_path(const char* chosen, const char* state_home,
                                                                      const char* home) {
  if (chosen != nullptr && chosen[0] != '\0') return std::filesystem::path(chosen);
  // A relative value such as "state" is passed over, and the home folder is tried next.
  if (absolute(state_home)) return std::filesystem::path(state_home) / "tarvensim" / SIMULATION_LOG_FILE;
  if (absolute(home)) return std::filesystem::path(home) / ".local" / "state" / "tarvensim" / SIMULATION_LOG_FILE;
  return std::unexpected(std::string("no state folder: neither XDG_STATE_HOME nor HOME is an absolute path, and ") +
                         SIMULATION_LOG_VARIABLE + " is not set");
}

std::expected<std::filesystem::path, std::string> simulation_log_path_from_environment() {
  return simulation_log_path(std::getenv(SIMULATION_LOG_VARIABLE), std::getenv("XDG_STATE_HOME"),
                             std::getenv("HOME"));
}

}  // namespace velkora_editor::log
