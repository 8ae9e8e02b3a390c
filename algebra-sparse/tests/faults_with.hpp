#pragma once

#include <string>

#include <gmock/gmock.h>

#include "tarven_utils/fault.hpp"

/// Matches a callable that throws a Fault with exactly `message`.
inline auto faults_with(const std::string& message) {
  return testing::ThrowsMessage<tarven_utils::Fault>(testing::StrEq(message));
}
