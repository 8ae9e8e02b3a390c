#pragma once

// `<sensor>` sections to the scene descriptor's sensor set. Kinds the engine does not
// measure are reported once per kind and dropped.

#include <map>
#include <string>
#include <vector>

#include "mjcf2vsd/common.hpp"
#include "mjcf_parser/elements/asset.hpp"
#include "mjcf_parser/elements/sensor.hpp"
#include "velkora_scene_descriptor/sensor.hpp"

namespace mjcf2vsd::compile::sensors {

/// Lidar asset name -> its record (a later `<asset>` entry of the same name replaces an earlier one).
using LidarAssets = std::map<std::string, mjcf_parser::model::LidarAsset>;

/// Folds the sections (every list appended in document order) and converts them. Only
/// lidar sensors can fail (unknown asset, missing hz, hz outside the asset's hzrange).
common::Result<velkora_scene_descriptor::sensor::SensorSet> compile(std::vector<mjcf_parser::model::SensorSet> sections,
                                                                    const LidarAssets& lidar_assets);

}  // namespace mjcf2vsd::compile::sensors
