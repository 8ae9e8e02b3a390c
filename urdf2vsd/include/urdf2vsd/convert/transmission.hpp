#pragma once

// URDF transmissions to scene-descriptor actuators. Only the one-joint,
// one-actuator simple transmission becomes an actuator; every other actuatable
// joint of the compiled tree that no transmission names gets a plain motor.
// What cannot be turned into an actuator is reported as a warning text; what
// makes the description inconsistent is an error.

#include <expected>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <velkora_scene_descriptor/actuator.hpp>

#include "urdf2vsd/robot.hpp"

namespace urdf2vsd::convert::transmission {

struct LoweredActuators {
  std::vector<velkora_scene_descriptor::actuator::Actuator> actuators;
  std::vector<std::string> warnings;
};

/// Transmission actuators in transmission order, then default motors in joint order.
/// An error of a transmission ends with " at line: {}", the line of its element.
std::expected<LoweredActuators, std::string> lower_actuators(const std::vector<urdf::Joint>& joints,
                                                            const std::vector<urdf::Transmission>& transmissions,
                                                            const std::set<std::string>& compiled_joint_names);

/// The joint named `reference` (exact, untrimmed), or "{context} has unknown joint reference `{}`".
std::expected<const urdf::Joint*, std::string> find_referenced_joint(
    const std::map<std::string, const urdf::Joint*>& joints_by_name, const urdf::Transmission& transmission,
    const std::string& reference);

/// Each distinct hardwareInterface text once, in first-seen order: joint references first, then actuators.
std::vector<std::string> transmission_interfaces(const urdf::Transmission& transmission);

/// "`a`, `b`".
std::string quoted_hardware_interfaces(const std::vector<std::string>& interfaces);

/// "URDF transmission `{}` (type `{}`, joints: [{}], actuators: [{}], interfaces: [{}])"; blank names read "<empty>".
std::string transmission_source_context(const urdf::Transmission& transmission);

}  // namespace urdf2vsd::convert::transmission
