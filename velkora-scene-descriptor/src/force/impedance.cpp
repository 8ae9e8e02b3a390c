/*
 * Turns five floats into an Impedance, taking them in the order d0, dmax, width, middle, power,
 * and refuses values outside their ranges.
 */
#include "velkora_scene_descriptor/force/impedance.hpp"

namespace velkora_scene_descriptor::force {

std::expected<Impedance, std::string> Impedance::try_from(const std::array<float, 5>& solimp) {
  const Impedance slf{solimp[0], solimp[1], solimp[2], solimp[3], solimp[4]};
  // Each comparison is false for NaN, so a NaN fails its own check.
  if (!(slf.power >= 1.0f)) return std::unexpected(std::string("assertion failed: slf.power >= 1.0"));
  // The first failed check decides the message, so a zero width is reported before a bad middle.
  // Middle must lie strictly between its bounds: 0.5 passes, 0 and 1 do not.
  if (!(slf.width > 0.0f)) return std::unexpected(std::string("assertion failed: slf.width > 0.0"));
  if (!(slf.middle > 0.0f && slf.middle < 1.0f)) {
    return std::unexpected(std::string("assertion failed: slf.middle > 0.0 && slf.middle < 1.0"));
  }
  if (!(slf.d0 >= 0.0f)) return std::unexpected(std::string("assertion failed: slf.d0 >= 0.0"));
  if (!(slf.dmax <= 1.0f)) return std::unexpected(std::string("assertion failed: slf.dmax <= 1.0"));
  return slf;
}

}  // namespace velkora_scene_descriptor::force
