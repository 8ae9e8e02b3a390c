#include "tarven_utils/fault.hpp"

#include <fmt/core.h>

#include "tarven_utils/index_check.hpp"

namespace tarven_utils {

// Out of line so that the message is built here once, not inlined into every check.
void fail_check(const char* condition) { fault(std::string("assertion failed: ") + condition); }

void index_out_of_bounds(std::uint64_t index, std::uint64_t len) {
  fault(fmt::format("index out of bounds: the len is {} but the index is {}", len, index));
}

}  // namespace tarven_utils
