#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace tarvensim_coacd {

struct InvalidThreshold {
  double value = 0.0;
};
struct InvalidPrepResolution {
  std::int32_t value = 0;
};
struct InvalidInput {
  std::string message;
};
struct InvalidOutput {
  std::string message;
};
struct NativeException {
  std::string message;
};

/// Why a decomposition did not run or its result was refused.
struct CoACDError : std::variant<InvalidThreshold, InvalidPrepResolution, InvalidInput, InvalidOutput, NativeException> {
  using variant::variant;
  std::string message() const;
};

}  // namespace tarvensim_coacd
