#pragma once

// The distance-dependent impedance profile of a soft constraint, the same
// five-parameter model as MJCF's `solimp`.

#include <array>
#include <expected>
#include <string>

#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::force {

/// Impedance d(r) over the normalised distance r = |x| / width: d0 at r = 0, dmax for
/// r >= 1, and between them a two-piece power curve split at `middle` whose sharpness is
/// set by `power`. `dmax` below `d0` is allowed.
struct Impedance {
  float d0 = 0.9f;
  float dmax = 0.95f;
  float width = 0.001f;
  float middle = 0.5f;
  float power = 2.0f;

  /// The profile of an MJCF-ordered array [d0, dmax, width, middle, power]. The values
  /// must satisfy power >= 1, width > 0, 0 < middle < 1, d0 >= 0 and dmax <= 1 (a NaN
  /// fails its check); the first failing check, in that order, gives the message.
  static std::expected<Impedance, std::string> try_from(const std::array<float, 5>& solimp);

  bool operator==(const Impedance&) const = default;
};

constexpr auto serde_declaration(std::type_identity<Impedance>) {
  using namespace serde;
  return record<Impedance>("Impedance", field("d0", &Impedance::d0), field("dmax", &Impedance::dmax),
                           field("width", &Impedance::width), field("middle", &Impedance::middle),
                           field("power", &Impedance::power));
}

}  // namespace velkora_scene_descriptor::force
