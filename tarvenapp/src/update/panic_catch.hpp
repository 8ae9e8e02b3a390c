#pragma once

// The catch around the simulator's tick and single step. Any exception, a fault
// included, is a panic; so is a world that the call left non-finite. The cause is logged
// at error and handed on, so that `PanicEvent` carries it.

#include <exception>
#include <expected>
#include <optional>
#include <string>

#include "tarven_log/log.hpp"
#include "tarvensim/unstable_world.hpp"

namespace tarvenapp::update {

/// The cause of an exception whose type says nothing about it.
inline constexpr const char* kUnknownPanic = "an exception of unknown type";

/// Runs `call` (returning the simulator's expected result). When it panicked, logs the
/// error "simulation stopped: {cause}" and gives the cause: the exception's text or the
/// unstable worlds' message.
template <class Call>
std::optional<std::string> panic_cause(Call&& call) {
  std::string cause;
  try {
    const std::expected<void, tarvensim::simulator::UnstableWorlds> result = call();
    if (result) return std::nullopt;
    cause = result.error().message();
  } catch (const std::exception& error) {
    cause = error.what();
  } catch (...) {
    cause = kUnknownPanic;
  }
  TARVEN_LOG_ERROR("tarvenapp::update", "simulation stopped: {}", cause);
  return cause;
}

}  // namespace tarvenapp::update
