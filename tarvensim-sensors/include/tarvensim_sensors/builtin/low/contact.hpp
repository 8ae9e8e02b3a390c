#pragma once

// Contact sensors: the contacts of the current step between two sets of colliders,
// counted and reported per contact or combined into one net wrench.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_sensors/low/model/sensor_batch.hpp"

namespace tarvensim_sensors::builtin::low {

/// How the contacts of a sensor are reduced to the reported ones.
enum class ContactSensorReduce : std::uint8_t {
  /// The first `max_num` contacts in visiting order.
  None_ = 0,
  /// The `max_num` most penetrating contacts, deepest first.
  MinDist = 1,
  /// The `max_num` contacts with the largest force, largest first.
  MaxForce = 2,
  /// One block: every contact with a force combined.
  NetForce = 3,
};

/// Which fields a contact sensor writes: `found` once, then per block force (3),
/// torque (3), dist (1), pos (3), normal (3), tangent (3), in that order.
struct ContactSensorReport {
  bool found = false;
  bool force = false;
  bool torque = false;
  bool dist = false;
  bool pos = false;
  bool normal = false;
  bool tangent = false;
  friend bool operator==(const ContactSensorReport&, const ContactSensorReport&) = default;

  /// The values of one block.
  std::uint64_t block_size() const {
    return 3u * force + 3u * torque + 1u * dist + 3u * pos + 3u * normal + 3u * tangent;
  }
};

struct ContactSensor {
  /// Distinct colliders (a, b), ascending; a is on the sensor's first side. No pair
  /// holds one collider twice and no unordered pair appears in both orders.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
  /// Contacts reported per step (one block each); unused by `NetForce`.
  std::uint64_t max_num = 0;
  ContactSensorReduce reduce = ContactSensorReduce::None_;
  ContactSensorReport report;
  friend bool operator==(const ContactSensor&, const ContactSensor&) = default;

  /// found + k · block, k = 1 for `NetForce` and `max_num` otherwise. The builder
  /// bounds it (and checks the product for overflow) before a sensor is made.
  std::uint64_t value_count() const {
    const std::uint64_t blocks = reduce == ContactSensorReduce::NetForce ? 1 : max_num;
    return (report.found ? 1u : 0u) + blocks * report.block_size();
  }
};

/// The contact data a contact sensor reads.
struct ContactInputs {
  const tarvensim_collision::low::data::ContactSet& set;
  /// Per active contact; null when the step computed no forces.
  const tarvensim_collision::low::data::ContactForces* forces;
};

/// Writes the combined wrench of the sensor's contacts that have a force entry into
/// `out` (the values after `found`): with n̄ the normalised sum of their normals and
/// (t1, t2) its tangent basis, force = (ΣF·n̄, ΣF·t1, ΣF·t2), torque likewise,
/// dist = mean distance, pos = the |F|-weighted mean position (the plain mean when
/// every force is zero), normal = n̄, tangent = t1. Without such contacts `out`
/// stays as it is.
void compute_net_force(const ContactSensor& sensor, const ContactInputs& inputs, std::span<float> out);

/// Writes one block per kept contact into `out` (the values after `found`), chosen
/// by the sensor's reduce mode. A contact found through a pair whose first side is
/// the contact's second collider is reported from the first side: normal and
/// tangent negated, position moved by d·n onto the other surface.
void compute_reduce_sensor_values(const ContactSensor& sensor, const ContactInputs& inputs, std::span<float> out,
                                  tarven_utils::mem::object::ObjectPoolsCell& pools);

class ContactSensorBatch final
    : public tarvensim_sensors::low::model::SensorBatch<ContactSensorBatch, ContactSensor> {
public:
  static std::uint64_t value_count(const ContactSensor& sensor) { return sensor.value_count(); }
  /// A world without contact data reads 0 everywhere.
  void compute_sensor_values(const tarvensim_sensors::low::model::SensorComputeContext& ctx) const override;
  tarvensim_sensors::low::model::SensorComputeFlags get_prev_compute_flags() const override {
    return tarvensim_sensors::low::model::SensorComputeFlags::CONTACTS;
  }
};

}  // namespace tarvensim_sensors::builtin::low

TARVEN_TYPE_NAME(tarvensim_sensors::builtin::low::ContactSensorBatch,
                 "tarvensim_sensors::builtin::low::ContactSensorBatch");
