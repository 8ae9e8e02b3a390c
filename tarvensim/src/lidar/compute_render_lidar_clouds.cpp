/*
 * Turns the raycast results stored in a world's state into one point cloud per site-mounted lidar
 * that reports points. For each sensor it finds the slice of the flat value list, the ray
 * configuration in the sensor's batch and the site's world pose, then reads one record per ray.
 * Rays that hit keep their reported point; rays that missed get a point at the cutoff distance,
 * flagged as no hit. Absent sensors, state or sensor data give an empty list, whereas inconsistent
 * indices or sizes fault.
 */
#include "tarvensim/lidar/compute_render_lidar_clouds.hpp"

#include <cmath>
#include <span>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/sites/site_model.hpp"
#include "tarvensim_sensors/builtin/low/raycast/raycast_sensor.hpp"
#include "tarvensim_sensors/low/data/sensor_data.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"
#include "tarvensim_sensors/model/apparent_sensor_model.hpp"

namespace tarvensim::lidar {

namespace {

using tarvensim_core::data::InstanceState;
using tarvensim_core::model::Model;
using tarvensim_sensors::builtin::low::raycast::BeamProvider;
using tarvensim_sensors::builtin::low::raycast::RaycastSensor;
using tarvensim_sensors::builtin::low::raycast::RaycastSensorBatch;
using tarvensim_sensors::low::model::SensorModel;
using tarvensim_sensors::model::ApparentSensor;
using tarvensim_sites::model::SiteTransform;

/// The machine epsilon of 32-bit floats: how close a distance must be to the no-hit
/// value to be one.
constexpr float kNoHitTolerance = 1.1920929e-7f;

/// The site's local pose composed with its link's world transform; the local pose
/// alone for a site on no link.
SiteTransform site_world_pose(const Model::Store& modules, const tarvensim_sites::model::Site& site,
                              const InstanceState& world) {
  if (!site.link) return {site.local_rotation, site.descriptor.position};
  const auto [apparent, scene] =
      tarvensim_core::query::query<const tarvensim_hl::model::apparent::ApparentModel&,
                                   const tarvensim_core::model::scene::LowPhyScene&>(modules);
  return tarvensim_sites::model::SiteView{site, apparent, scene}.get_world_transform(world);
}

/// The sensor's values in the world's flat list: its batch's offset plus its range in
/// the batch.
std::span<const float> sensor_values(const SensorModel& sensors, const ApparentSensor& sensor,
                                     std::span<const float> values) {
  const auto& batch = tarven_utils::at_checked(sensors.batches.batches, sensor.batch).batch;
  const auto [start, end] = batch->get_sensor_value_range(sensor.index);
  const std::uint64_t offset = tarven_utils::at_checked(sensors.batch_value_offsets, sensor.batch);
  // The range is relative to the batch, so the offset is added before comparing with the flat
  // list. With offset 10 and range [4, 8), the sensor owns the four values from index 14 to 17.
  if (start > end || offset + end > values.size()) {
    tarven_utils::fault(
        fmt::format("sensor values [{}, {}) beyond {} values", offset + start, offset + end, values.size()));
  }
  return values.subspan(offset + start, end - start);
}

// The tolerance is absolute, so for a large no-hit value it amounts to equality: near 100,
// neighbouring floats are about 7.6e-6 apart. An infinite no-hit value makes the difference NaN,
// which fails the first test and is caught by the finiteness test instead.
bool is_miss_distance(float d, float no_hit) {
  return std::abs(d - no_hit) <= kNoHitTolerance || d < 0.0f || !std::isfinite(d);
}

// Used only when no distance is reported; a zero tolerance means that all three components must be
// exactly zero to count as a miss.
bool is_miss_point(const Eigen::Vector3f& p) { return !p.allFinite() || p.isZero(0.0f); }

/// One point per ray, in ray order. A record is (distance when reported, point, normal
/// when reported).
std::vector<LidarPoint> read_points(const RaycastSensor& config, const BeamProvider& beams, const SiteTransform& pose,
                                    std::span<const float> values) {
  const std::uint64_t record = config.values_per_beam();
  // The point follows the distance if there is one. With 7 values per record and a distance, ray 2
  // starts at 14 and its point at 15.
  const std::uint64_t point_at = config.distance ? 1 : 0;
  std::vector<LidarPoint> points;
  points.reserve(config.beam_count);
  for (std::uint64_t i = 0; i < config.beam_count; ++i) {
    const std::uint64_t first = i * record;
    if (first + record > values.size()) {
      tarven_utils::fault(fmt::format("ray {} record [{}, {}) beyond the sensor's {} values", i, first,
                                      first + record, values.size()));
    }
    const Eigen::Vector3f p(values[first + point_at], values[first + point_at + 1], values[first + point_at + 2]);
    // A reported distance alone decides between hit and miss, and the point is then not examined.
    // Without one, the point decides and the distance is measured from the site's position.
    if (config.distance) {
      const float d = values[first];
      if (!is_miss_distance(d, config.miss_value)) {
        points.push_back({p, d, true});
        continue;
      }
    } else if (!is_miss_point(p)) {
      points.push_back({p, (p - pose.translation).norm(), true});
      continue;
    }
    const auto beam = beams.beam(i);
    // Beams are in the site's frame, unlike the reported points, which are already in world
    // coordinates. With an identity rotation, translation (0, 0, 2), beam origin 0, direction (1,
    // 0, 0) and cutoff 10, the end is (10, 0, 2).
    const Eigen::Vector3f end = pose.rotation * (beam.origin + config.cutoff * beam.direction) + pose.translation;
    points.push_back({end, config.cutoff, false});
  }
  return points;
}

}  // namespace

std::vector<LidarCloud> compute_render_lidar_clouds(const Model::Store& modules, const InstanceState* world) {
  std::vector<LidarCloud> clouds;
  const auto* sensors = modules.try_get<SensorModel>();
  // A null world is accepted and, like a model without raycast sensors, yields no clouds.
  if (!sensors || !sensors->batches.get<RaycastSensorBatch>() || !world) return clouds;
  const auto* data = world->try_get<tarvensim_sensors::low::data::SensorData>();
  if (!data) return clouds;
  const auto [apparent, sites] =
      tarvensim_core::query::query<const tarvensim_sensors::model::ApparentSensorModel&,
                                   const tarvensim_sites::model::SiteModel&>(modules);
  for (const ApparentSensor& sensor : apparent.sensors) {
    if (sensor.kind != tarvensim_sensors::model::SensorKind::Lidar ||
        sensor.object.kind != tarvensim_sensors::model::SensedObjectKind::Site) {
      continue;
    }
    const std::span<const float> values = sensor_values(*sensors, sensor, data->values);
    // The plain index relies on sensor_values having checked sensor.batch just before, so keep
    // that call first.
    const auto* batch = sensors->batches.batches[sensor.batch].batch->as_any().downcast<RaycastSensorBatch>();
    if (!batch) tarven_utils::fault("downcast failed");
    const RaycastSensor& config = tarven_utils::at_checked(batch->sensors, sensor.index);
    const SiteTransform pose =
        site_world_pose(modules, tarven_utils::at_checked(sites.sites, sensor.object.index), *world);
    // read_points takes three point components from every record without testing this flag, so a
    // sensor that reports no points must be skipped here.
    if (!config.point) continue;
    LidarCloud cloud;
    cloud.points = read_points(config, *tarven_utils::at_checked(batch->providers, sensor.index), pose, values);
    // This is the position within the sensor's batch, not within apparent.sensors, which also
    // holds the sensors skipped above.
    cloud.sensor_index = sensor.index;
    cloud.max_distance = config.cutoff;
    clouds.push_back(std::move(cloud));
  }
  return clouds;
}

}  // namespace tarvensim::lidar
