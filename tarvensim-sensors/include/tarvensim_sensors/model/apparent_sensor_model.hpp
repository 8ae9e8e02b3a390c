#pragma once

// The user-facing view of a model's sensors: one entry per sensor of the scene, and
// the lookup of sensors and their values by name.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_sensors::model {

/// What a sensor is attached to.
enum class SensedObjectKind : std::uint8_t { None = 0, Site = 1, Joint = 2, Link = 3, Geometry = 4 };

struct SensedObject {
  SensedObjectKind kind = SensedObjectKind::None;
  /// Index in the site model or the apparent model's list of that kind.
  std::uint64_t index = 0;
  friend bool operator==(const SensedObject&, const SensedObject&) = default;
};

enum class SensorKind : std::uint8_t { Frame = 0, Joint = 1, Touch = 2, Subtree = 3, Contact = 4, Lidar = 5 };

struct ApparentSensor {
  SensedObject object;
  std::optional<std::string> name;
  /// Position of the sensor's batch among the sensor model's batches.
  std::uint64_t batch = 0;
  /// The sensor's index inside its batch.
  std::uint64_t index = 0;
  SensorKind kind = SensorKind::Frame;
  friend bool operator==(const ApparentSensor&, const ApparentSensor&) = default;
};

/// The lookup of an unknown sensor name. Shown as "sensor '{}' not found".
struct SensorNotFound {
  std::string name;
  std::string message() const;
};

class ApparentSensorModel final
    : public tarvensim_core::anyset::Storable<ApparentSensorModel, tarvensim_core::plugin::Module> {
public:
  /// The sensors of `names`, in order; the first unknown name stops the lookup.
  std::expected<std::vector<ApparentSensor>, SensorNotFound> get_sensors_by_name(
      std::span<const std::string> names) const;

  /// In the order the sensor groups were built, each group's in scene order.
  std::vector<ApparentSensor> sensors;
  /// Named sensors only; a later sensor of the same name wins.
  std::map<std::string, std::uint64_t> by_name;
};

/// The values of `sensor` in `world` (a world of `model`): sensor k of batch b owns
/// values[offset_b + start, offset_b + end). A sensor that is not part of the model faults.
std::span<const float> sensor_values(const tarvensim_core::model::Model& model,
                                     const tarvensim_core::data::InstanceState& world, const ApparentSensor& sensor);

}  // namespace tarvensim_sensors::model

TARVEN_TYPE_NAME(tarvensim_sensors::model::ApparentSensorModel, "tarvensim_sensors::model::ApparentSensorModel");
