#pragma once

#include <functional>
#include <string>

#include "tarven_utils/fault.hpp"

namespace tarven_render::testing {

/// The message of the fault `call` throws, or "no fault".
inline std::string fault_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const tarven_utils::Fault& fault) {
    return fault.message();
  }
  return "no fault";
}

}  // namespace tarven_render::testing
