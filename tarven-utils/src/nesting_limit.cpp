/*
 * Builds the messages for nesting that goes too deep, one for the fixed limit and one for the
 * remaining stack.
 */
#include "tarven_utils/nesting_limit.hpp"

#include <fmt/format.h>

namespace tarven_utils {

std::string nesting_too_deep_message() { return fmt::format("nesting deeper than {} levels", kMaxNestingDepth); }

std::string nesting_outruns_stack_message(std::size_t levels) {
  return fmt::format("nesting of {} levels exceeds the stack left to read it", levels);
}

}  // namespace tarven_utils
