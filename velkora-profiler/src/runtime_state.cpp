#include "velkora_profiler/runtime_state.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "tarven_utils/utf8.hpp"

namespace velkora_profiler::runtime_state {

namespace {

/// The accepted words are ASCII, and no non-ASCII letter lower-cases to ASCII
/// except the Kelvin sign (to "k", in none of the words): lower-casing the ASCII
/// letters alone decides the same.
std::optional<bool> parse_switch(std::string value) {
  std::transform(value.begin(), value.end(), value.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (value == "true" || value == "1" || value == "yes" || value == "on") return true;
  if (value == "false" || value == "0" || value == "no" || value == "off") return false;
  return std::nullopt;
}

ProfilerState read_switch() {
  ProfilerState state;
  const char* raw = std::getenv("VELKORA_PROFILER");
  if (raw != nullptr && tarven_utils::text::is_valid_utf8(raw)) {
    const std::optional<bool> parsed = parse_switch(raw);
    if (parsed) {
      state.enabled = *parsed;
    } else {
      fmt::print(stderr,
                 "Warning: Invalid VELKORA_PROFILER value '{}'. Expected: true/false, 1/0, yes/no, on/off. "
                 "Profiler disabled by default.\n",
                 raw);
    }
  }
  // Said only when on: every program reads the switch, and a line on each start that
  // reports the default would be noise in every tool's output.
  if (state.enabled) fmt::print(stderr, "Velkora profiler initialized: enabled\n");
  return state;
}

}  // namespace

const ProfilerState& detail::read_state_once() {
  // Concurrent first readers wait here for the one that reads the variable.
  static const bool done = [] {
    state = read_switch();
    state_read.store(true, std::memory_order_release);
    return true;
  }();
  (void)done;
  return state;
}

}  // namespace velkora_profiler::runtime_state
