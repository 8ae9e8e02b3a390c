#pragma once

#include <string>

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"

/// The message of the Fault `action` throws; fails the test when it throws none.
template <class F>
std::string fault_message(F&& action) {
  try {
    action();
  } catch (const tarven_utils::Fault& fault) {
    return fault.message();
  }
  ADD_FAILURE() << "expected a Fault";
  return {};
}
