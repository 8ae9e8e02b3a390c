#pragma once

// The probes of a spawned scene, announced once it is spawned.

#include <vector>

#include <Eigen/Core>

#include "tarven_utils/type_name.hpp"

namespace render_toolkit::render_utils {

struct ProbeInfo {
  Eigen::Vector3f position = Eigen::Vector3f::Zero();
  Eigen::Vector3f scale = Eigen::Vector3f::Ones();
  bool operator==(const ProbeInfo&) const = default;
};

struct SaveProbeInfoEvent {
  /// In the order of the scene's visual settings.
  std::vector<ProbeInfo> probes;
};

}  // namespace render_toolkit::render_utils

TARVEN_TYPE_NAME(render_toolkit::render_utils::SaveProbeInfoEvent, "render_toolkit::render_utils::SaveProbeInfoEvent");
