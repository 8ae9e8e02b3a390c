#include "tarven_utils/nesting_limit.hpp"

#include <fmt/format.h>

namespace tarven_utils {

std::string nesting_too_deep_message() { return fmt::format("nesting deeper than {} levels", kMaxNestingDepth); }

}  // namespace tarven_utils
