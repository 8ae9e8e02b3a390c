#pragma once

#include <string>

#include "tarven_utils/fault.hpp"

namespace velkora_editor_test {

/// The message of the Fault `f` throws; empty when it throws none.
template <class F>
std::string fault_text(F&& f) {
  try {
    f();
  } catch (const tarven_utils::Fault& fault) {
    return fault.message();
  }
  return {};
}

}  // namespace velkora_editor_test
