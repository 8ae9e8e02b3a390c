#pragma once

// The checks run on the element records after default classes are applied. Each
// returns the first failure in document order and changes nothing.

#include "mjcf_parser/elements/actuator.hpp"
#include "mjcf_parser/elements/asset.hpp"
#include "mjcf_parser/elements/body.hpp"
#include "mjcf_parser/elements/equality.hpp"
#include "mjcf_parser/elements/sensor.hpp"
#include "mjcf_parser/elements/visual.hpp"
#include "mjcf_parser/utils/parse_error.hpp"

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mjcf_parser::model {

using CheckResult = std::expected<void, ParseError>;

// Body tree.
CheckResult validate(const WorldBody& world);
CheckResult validate(const Body& body);
CheckResult validate(const TreeNode& node);
CheckResult validate(const Inertia& inertia);
CheckResult validate(const Joint& joint);
CheckResult validate(const Light& light);
CheckResult validate(const GaussianSplat& splat);
CheckResult validate(const Geom& geom);

// Assets.
CheckResult validate(const Asset& asset);
CheckResult validate(const Mesh& mesh);
CheckResult validate(const Texture& texture);
CheckResult validate(const Material& material);
CheckResult validate(const HField& hfield);
CheckResult validate(const GaussianCloud& cloud);
CheckResult validate(const LidarAsset& lidar);

// Actuators.
CheckResult validate(const ActuatorType& actuator);
CheckResult validate(const Position& position);

// Visual settings.
CheckResult validate(const Visual& visual);
/// Every component in [0, 1], else "visual rgba {name} should be in [0, 1] {info}".
CheckResult validate_rgba(std::string_view name, const std::array<float, 4>& color, std::string_view info);

// Equality constraints.
CheckResult validate(const EqualityConnect& connect);
CheckResult validate(const EqualityWeld& weld);

// Sensors.
CheckResult validate(const SensorSite& sensor);
CheckResult validate(const SensorJoint& sensor);
CheckResult validate(const SensorTendon& sensor);
CheckResult validate(const SensorActuator& sensor);
CheckResult validate(const SensorBody& sensor);
CheckResult validate(const SensorFrame& sensor);
CheckResult validate(const SensorGeom& sensor);
CheckResult validate(const SensorContact& sensor);
CheckResult validate(const SensorLidar& sensor);
CheckResult validate(const SensorSet& sensors);
/// Both range values finite, else "lidar {name} must contain only finite values {info}".
CheckResult validate_lidar_range(std::string_view name, const std::array<float, 2>& range, std::string_view info);

/// Every item in order; the first failure wins.
template <class T>
CheckResult validate(const std::vector<T>& items) {
  for (const T& item : items) {
    if (auto checked = validate(item); !checked) return checked;
  }
  return {};
}

/// Sensor names with their source tags: the 39 kinds in declaration order, each
/// kind in document order.
std::vector<std::pair<const std::optional<std::string>*, const std::string*>> name_info(const SensorSet& sensors);

}  // namespace mjcf_parser::model
