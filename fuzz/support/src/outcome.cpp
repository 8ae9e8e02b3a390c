#include "tarven_fuzz/outcome.hpp"

namespace tarven_fuzz {

// The driver of this folder defines the strong version.
__attribute__((weak)) void note_outcome(std::string_view) {}

}  // namespace tarven_fuzz
