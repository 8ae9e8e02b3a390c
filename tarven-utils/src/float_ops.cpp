/*
 * Both overloads forward to one template that puts the lower and upper bound into a single fault
 * message and never returns to the caller.
 */
#include "tarven_utils/float_ops.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"

namespace tarven_utils {

namespace {

template <class F>
[[noreturn]] void fault_unordered(F lo, F hi) {
  fault(fmt::format("min > max, or either was NaN. min = {}, max = {}", text::debug(lo), text::debug(hi)));
}

}  // namespace

void unordered_clamp_bounds(float lo, float hi) { fault_unordered(lo, hi); }
void unordered_clamp_bounds(double lo, double hi) { fault_unordered(lo, hi); }

}  // namespace tarven_utils
