#pragma once

#include <cstdint>
#include <string>

namespace tarven_log::runtime {

/// Who already owned process logging when `initialize` ran.
enum class ExternalOwner : std::uint8_t {
  Logger = 0,      ///< spdlog's default logger had been replaced by the host
  Subscriber = 1,  ///< another process-wide subscriber of the facade was set
};

/// "Logger" or "Subscriber".
std::string debug(ExternalOwner owner);

}  // namespace tarven_log::runtime
