#pragma once

// The values of a world's actuators, equality constraints, tendons and contact-force
// override that the compile cannot take: a NaN or an infinity where a number is meant.
// A range bound may be infinite, which leaves that side unbounded; it is never NaN.

#include <expected>
#include <string>

#include "velkora_scene_descriptor/world.hpp"

namespace tarvensim::compiler {

/// The first of, in this order: an actuator's gear, parameters or gains that are not
/// finite, or a clamp range with a NaN bound ("actuator gear should be finite: [inf, 0.0,
/// 0.0, 0.0, 0.0, 0.0] in actuator \"m\"", "actuator ctrlrange should be finite or
/// infinite, not NaN: [NaN, 1.0] in unnamed actuator #0"); a connect, weld or joint
/// coupling whose spring, impedance, anchor, relative pose, torque scale or polynomial is
/// not finite ("equality weld torque_scale should be finite: [NaN] in weld \"w\""); a
/// tendon whose weights, spring, limit force, rest length, friction loss or friction
/// damping is not finite, or whose limit has a NaN bound; a convex-decomposition threshold
/// or extrude margin, or a contact-force override, that is not finite ("option
/// override_contact_force should be finite: [NaN, 0.0] in the simulation options").
std::expected<void, std::string> check_force_element_values(const velkora_scene_descriptor::World& world);

}  // namespace tarvensim::compiler
