#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::pipeline::constraints::plugin {

namespace {

/// impulses[map[range.start + k]], every index checked.
float impulse_of_row(std::span<const float> impulses, std::span<const std::uint64_t> map, RowRange range,
                     std::uint64_t k) {
  const std::uint64_t row = range.start + k;
  if (k >= range.size() || row >= map.size() || map[row] >= impulses.size()) {
    tarven_utils::fault(fmt::format("row {} of a plug-in's {} rows has no solved impulse", k, range.size()));
  }
  return impulses[map[row]];
}

}  // namespace

float ConstraintSolvedContext::unilateral_impulse(std::uint64_t k) const {
  return impulse_of_row(unilateral_impulses, unilateral_row_map, unilateral_rows, k);
}

float ConstraintSolvedContext::equality_impulse(std::uint64_t k) const {
  return impulse_of_row(equality_impulses, equality_row_map, equality_rows, k);
}

}  // namespace tarvensim_core::pipeline::constraints::plugin
