#pragma once

// The check of `<option>`'s contact override at load, so that a value the simulation
// would refuse without a position names the `<option>` element.

#include <velkora_scene_descriptor/physics/simulate_option.hpp>

#include "mjcf2vsd/common.hpp"

#include <string_view>

namespace mjcf2vsd::compile {

/// The simulator's words for an override it cannot use, then " " and `info`:
///   "Invalid force model of override_contact_force: {value} must be finite, got {v}"
///     (stiffness, damping, then d0, dmax, width, middle, power; an absent part takes
///     the record defaults);
///   "Invalid force model of override_contact_force: impedance dmax must be above 0, got {v}"
///     when the curve is evaluated (|dmax − d0| ≥ 0.001 and width ≥ 0.001).
common::Result<void> check_override(const velkora_scene_descriptor::physics::ImpedanceOverride& force,
                                    std::string_view info);

}  // namespace mjcf2vsd::compile
