/*
 * Checks a contact force override before it is used: the spring and impedance numbers must be
 * finite, and dmax must be positive where the impedance curve is really evaluated. The first
 * problem found is returned as a compile error that names the value.
 */
#include "mjcf2vsd/compile/override_check.hpp"

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/core.h>

#include "tarven_utils/text.hpp"

namespace mjcf2vsd::compile {

namespace force = velkora_scene_descriptor::force;

namespace {

// Below these the step treats the curve as the constant (d0 + dmax) / 2.
constexpr float DEGENERATE_SPAN = 0.001f;

common::Result<void> invalid(const std::string& problem, std::string_view info) {
  return std::unexpected(common::compile_error(
      fmt::format("Invalid force model of override_contact_force: {} {}", problem, info)));
}

}  // namespace

common::Result<void> check_override(const velkora_scene_descriptor::physics::ImpedanceOverride& override_,
                                    std::string_view info) {
  // A part the override leaves out is checked through its default-constructed values, so the code
  // below needs no separate path for it.
  const auto spring = override_.spring.value_or(force::StiffnessDamping{});
  const auto curve = override_.impedance.value_or(force::Impedance{});
  const std::array<std::pair<const char*, float>, 7> values{{{"stiffness", spring.k},
                                                             {"damping", spring.d},
                                                             {"d0", curve.d0},
                                                             {"dmax", curve.dmax},
                                                             {"width", curve.width},
                                                             {"middle", curve.middle},
                                                             {"power", curve.power}}};
  // This runs before the range test because comparisons with NaN are false and would let a bad
  // curve slip past it.
  for (const auto& [name, value] : values) {
    if (!std::isfinite(value)) {
      return invalid(fmt::format("{} must be finite, got {}", name, tarven_utils::text::debug(value)), info);
    }
  }
  // Both spans must reach the threshold. With d0 = 0.9, dmax = 0.95 and width = 0.01 the curve
  // counts as evaluated; with d0 = dmax = 0 it does not, so a dmax of 0 passes there.
  const bool evaluated = std::fabs(curve.dmax - curve.d0) >= DEGENERATE_SPAN && curve.width >= DEGENERATE_SPAN;
  if (evaluated && !(curve.dmax > 0.0f)) {
    return invalid(fmt::format("impedance dmax must be above 0, got {}", tarven_utils::text::debug(curve.dmax)), info);
  }
  return {};
}

}  // namespace mjcf2vsd::compile
