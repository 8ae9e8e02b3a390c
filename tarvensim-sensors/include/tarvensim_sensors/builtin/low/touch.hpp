#pragma once

// Touch sensors: per sensor, the total normal force of the contacts of its colliders
// that land inside a sensing volume placed at a site.

#include <array>
#include <cstdint>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_sensors/builtin/low/sensor_location.hpp"
#include "tarvensim_sensors/low/model/sensor_batch.hpp"

namespace tarvensim_sensors::builtin::low {

struct TouchSensor {
  SensorLocation location;
  /// The colliders whose contacts the sensor considers.
  std::vector<std::uint64_t> colliders;
  /// Sensing volume: sphere (radius sx), capsule or cylinder along the site's z axis
  /// (radius sx, half height sy), box (half extents sx, sy, sz).
  std::array<float, 3> size{};
  /// 0 sphere, 1 capsule, 2 cylinder, 3 and above box.
  std::uint8_t shape = 0;
  friend bool operator==(const TouchSensor&, const TouchSensor&) = default;
};

/// For each contact of a listed collider with a positive normal force
/// fn = n · F (n the contact normal from A to B, F the force A exerts on B): a ray
/// from the contact point along n (along −n when the sensor's link is the contact's
/// first link) is cast against the volume; when it hits (a start inside counts), fn
/// is added. A contact of several listed colliders counts once per collider.
/// Without contact data every value stays 0.
class TouchSensorBatch final
    : public tarvensim_sensors::low::model::SensorBatch<TouchSensorBatch, TouchSensor> {
public:
  static std::uint64_t value_count(const TouchSensor&) { return 1; }
  void compute_sensor_values(const tarvensim_sensors::low::model::SensorComputeContext& ctx) const override;
  tarvensim_sensors::low::model::SensorComputeFlags get_prev_compute_flags() const override { return flags; }

  /// `CONTACTS`, with `FRAME_TRANSFORMS` when a sensor sits on a sensor frame.
  tarvensim_sensors::low::model::SensorComputeFlags flags;
};

}  // namespace tarvensim_sensors::builtin::low

TARVEN_TYPE_NAME(tarvensim_sensors::builtin::low::TouchSensorBatch, "tarvensim_sensors::builtin::low::TouchSensorBatch");
