#include "tarven_utils/float_ops.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"

namespace tarven_utils {

namespace {

template <class F>
F clamp_checked(F value, F lo, F hi) {
  if (!(lo <= hi)) {
    fault(fmt::format("min > max, or either was NaN. min = {}, max = {}", text::debug(lo),
                      text::debug(hi)));
  }
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

}  // namespace

float checked_clamp(float value, float lo, float hi) { return clamp_checked(value, lo, hi); }
double checked_clamp(double value, double lo, double hi) { return clamp_checked(value, lo, hi); }

}  // namespace tarven_utils
