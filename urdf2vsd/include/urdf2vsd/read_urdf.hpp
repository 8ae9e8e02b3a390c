#pragma once

// Reading a URDF document into the robot description.

#include <expected>
#include <string>
#include <string_view>

#include "urdf2vsd/robot.hpp"

namespace urdf2vsd::urdf {

/// Reads the URDF text. Unknown elements and attributes are ignored (robot files
/// carry simulator-specific extensions); a missing required attribute, a number
/// that does not read, or a geometry without exactly one shape is an error whose
/// text names the element and its line.
std::expected<Robot, std::string> read_urdf(std::string_view text);

}  // namespace urdf2vsd::urdf
