#pragma once

// Lidars: their scene records checked, their beam patterns and excluded colliders
// resolved, and their group builder.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/sites/site_model.hpp"
#include "tarvensim_sensors/builtin/builder/sensor_group.hpp"
#include "tarvensim_sensors/builtin/low/raycast/beam_provider.hpp"
#include "velkora_scene_descriptor/sensor/lidar_sensor.hpp"

namespace tarvensim_sensors::builtin::builder {

/// The most beams one lidar may have.
inline constexpr std::uint64_t kMaxLidarBeams = std::uint64_t{1} << 24;

/// The column count of a grid or rings pattern named `pattern`: `hscan` itself, or
/// `reportrate` / `hz` rounded to the nearest integer (halves away from zero).
/// Errors: "{pattern} pattern hscan and reportrate are mutually exclusive",
/// "{pattern} pattern must have hscan greater than zero", "must have a finite
/// positive reportrate, got {}", "reportrate requires hz", "reportrate / hz must
/// produce a positive representable hscan", "{pattern} pattern requires either hscan
/// or reportrate".
std::expected<std::uint64_t, std::string> resolve_lidar_hscan(std::optional<std::uint64_t> hscan,
                                                              std::optional<float> reportrate,
                                                              std::optional<float> hz, std::string_view pattern);

/// The beam pattern of a lidar. Besides the column errors: "lidar grid vscan must be
/// greater than zero", "lidar rings elevations must be non-empty", "lidar explicit
/// pattern does not support reportrate", "lidar explicit beams must be non-empty".
std::expected<std::unique_ptr<low::raycast::BeamProvider>, std::string> lidar_beam_provider(
    const velkora_scene_descriptor::sensor::LidarPattern& pattern, std::optional<float> reportrate,
    std::optional<float> hz);

/// The colliders a lidar on `site` ignores: none for a world site or `None_`, those of
/// the site's link for `ParentBody`, of the link and every link below it for
/// `ParentSubtree`; ascending, without duplicates.
std::vector<std::uint64_t> lidar_excluded_colliders(const tarvensim_hl::model::apparent::ApparentModel& apparent,
                                                    const tarvensim_sites::model::Site& site,
                                                    velkora_scene_descriptor::sensor::LidarExclude exclude);

/// Checks a lidar record before anything is built: its columns, its beam count (at
/// most `kMaxLidarBeams`, "has more than 16777216 beams"), and a rate that is finite
/// and positive ("must have a finite positive hz, got {}") with a scan period no
/// shorter than `dt` ("has scan period {} s shorter than timestep {} s"). The error
/// is the message alone.
std::expected<void, std::string> validate_lidar(const velkora_scene_descriptor::sensor::LidarSensor& record, float dt);

/// One `RaycastSensorBatch` for a non-empty list, nothing for an empty one. Per
/// record the site's frame (always a new sensor frame), the beam pattern and the
/// excluded colliders; lidars report the hit point of every beam (3 values, zeros
/// on a miss). An unknown site fails with "invalid lidar site name: {}".
template <>
struct BuildSensorGroup<velkora_scene_descriptor::sensor::LidarSensor> {
  static GroupResult build(std::vector<velkora_scene_descriptor::sensor::LidarSensor>& group,
                           SensorGroupContext& context);
};

}  // namespace tarvensim_sensors::builtin::builder
