#pragma once

#include <functional>
#include <string>

#include "tarven_utils/fault.hpp"

/// The message of the Fault `call` raises, or "<no fault>".
inline std::string fault_message(const std::function<void()>& call) {
  try {
    call();
  } catch (const tarven_utils::Fault& f) {
    return f.message();
  }
  return "<no fault>";
}
