#pragma once

// A URDF joint to the scene-descriptor joint of its child link.

#include <expected>
#include <optional>
#include <string>

#include <velkora_scene_descriptor/multibody/joint.hpp>

#include "urdf2vsd/robot.hpp"

namespace urdf2vsd::convert::joint {

/// The joint for a revolute, continuous, prismatic or spherical URDF joint; none for
/// fixed, floating and planar ones (the child is welded to the parent; floating and
/// planar ones log that, naming the floating joint; a floating joint from the root
/// `world` never comes here: its child becomes a free body). An effort of 0 or below
/// is no limit, as exporters write it. Limits the converter does not model (a positive
/// velocity, calibration, mimic, safety controller) are logged as warnings with target
/// "urdf2vsd::convert::joint". A lower position limit above the upper gives "Range
/// lower bound must be less than or equal to upper bound: joint `{}` has <limit> lower
/// `{}` above upper `{}` at line: {}".
std::expected<std::optional<velkora_scene_descriptor::multibody::joint::Joint>, std::string> compile_joint(
    const urdf::Joint& joint);

}  // namespace urdf2vsd::convert::joint
