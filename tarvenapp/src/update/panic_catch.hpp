#pragma once

// The catch around the simulator's tick and single step. Any exception, a fault
// included, is a panic; so is a world that the call left non-finite. The cause is kept
// at debug level only: the error record names the place, `PanicEvent` the rest.

#include <exception>
#include <expected>

#include "tarven_log/log.hpp"
#include "tarvensim/unstable_world.hpp"

namespace tarvenapp::update {

/// Runs `call` (returning the simulator's expected result); true when it panicked.
template <class Call>
bool panicked(Call&& call) {
  try {
    const std::expected<void, tarvensim::simulator::UnstableWorlds> result = call();
    if (result) return false;
    TARVEN_LOG_DEBUG("tarvenapp::update", "{}", result.error().message());
  } catch (const std::exception& error) {
    TARVEN_LOG_DEBUG("tarvenapp::update", "{}", error.what());
  } catch (...) {
  }
  return true;
}

}  // namespace tarvenapp::update
