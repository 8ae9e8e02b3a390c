/*
 * Raises the fault for a row that has no solved impulse, naming the row and the plug-in's row
 * count.
 */
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::pipeline::constraints::plugin {

void ConstraintSolvedContext::no_solved_impulse(std::uint64_t k, std::uint64_t rows) {
  tarven_utils::fault(fmt::format("row {} of a plug-in's {} rows has no solved impulse", k, rows));
}

}  // namespace tarvensim_core::pipeline::constraints::plugin
