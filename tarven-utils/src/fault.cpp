#include "tarven_utils/fault.hpp"

namespace tarven_utils {

// Out of line so that the message is built here once, not inlined into every check.
void fail_check(const char* condition) { fault(std::string("assertion failed: ") + condition); }

}  // namespace tarven_utils
