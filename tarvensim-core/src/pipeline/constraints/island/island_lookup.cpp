/*
 * Raises the fault for the inline lookups' failed bounds checks; it is declared noreturn, so
 * `fault` must not return here.
 */
#include "pipeline/constraints/island/island_lookup.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::pipeline::constraints::island::detail {

void lookup_fault(std::string_view what, std::uint64_t index, std::uint64_t size) {
  tarven_utils::fault(fmt::format("{} {} out of range ({})", what, index, size));
}

}  // namespace tarvensim_core::pipeline::constraints::island::detail
