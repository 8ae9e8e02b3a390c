/*
 * Computes contact sensor values from the contact set and the solved contact forces.
 * compute_sensor_values walks the batch, writes the optional count of found contacts first, and
 * passes the rest of each sensor's span either to the net-force sum or to the per-contact report.
 * Both go through visit_contacts and force_entry, and write the enabled fields in the same fixed
 * order: force, torque, distance, position, normal, tangent. Slots for which there is no contact
 * are left as they were.
 */
#include "tarvensim_sensors/builtin/low/contact.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include <Eigen/Geometry>
#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/utils/ordered_pair.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"

namespace tarvensim_sensors::builtin::low {

namespace {

using tarvensim_collision::low::data::Contact;
using tarvensim_collision::low::data::kNotActive;

// Tangents t1 and t2 that form a right-handed basis with a contact normal; the normal itself is
// not stored.
struct TangentBasis {
  Eigen::Vector3f t1;
  Eigen::Vector3f t2;
};

/// Two unit vectors completing the unit normal n to a right-handed basis: a helper
/// axis away from n, t1 = normalise(n × a), t2 = n × t1.
TangentBasis tangent_basis(const Eigen::Vector3f& n) {
  // The switch at 0.9 keeps the cross product well away from zero, at a length of at least about
  // 0.43, so normalising is stable. For n = (0, 0, 1) the helper is X, which gives t1 = (0, 1, 0)
  // and t2 = (-1, 0, 0).
  const Eigen::Vector3f a = std::abs(n.x()) < 0.9f ? Eigen::Vector3f::UnitX() : Eigen::Vector3f::UnitY();
  const Eigen::Vector3f t1 = n.cross(a).normalized();
  return {t1, n.cross(t1)};
}

/// Visits every contact of the sensor's pairs, pair by pair in pair order, each
/// pair's contacts in list order, as (contact index, first side of the pair).
template <class Visit>
void visit_contacts(const ContactSensor& sensor, const ContactInputs& inputs, Visit&& visit) {
  for (const auto& [a, b] : sensor.pairs) {
    // The lookup key is the ordered pair, but the visitor gets the sensor's own first side, which
    // lets it tell whether the contact is stored the other way round.
    const auto found = inputs.set.touching_pairs.find(tarvensim_core::utils::OrderedPair::from({a, b}));
    if (found == inputs.set.touching_pairs.end()) continue;
    const auto& pair = found->second;
    for (std::uint64_t c = pair.first_contact; c < pair.first_contact + pair.count; ++c) {
      if (c >= inputs.set.contacts.size()) tarven_utils::fault("invalid contact index");
      // A visitor that returns false ends the whole walk, not just the current pair.
      if (!visit(c, a)) return;
    }
  }
}

/// The force entry of contact c, if the solve gave it one.
std::optional<std::uint64_t> force_entry(const ContactInputs& inputs, std::uint64_t c) {
  if (c >= inputs.set.contact_to_active.size()) return std::nullopt;
  const std::uint64_t active = inputs.set.contact_to_active[c];
  if (active == kNotActive) return std::nullopt;
  // Missing force data is a fault only once a contact is marked active; without active contacts a
  // null forces pointer is fine.
  if (inputs.forces == nullptr || active >= inputs.forces->contact_forces.size() ||
      active >= inputs.forces->contact_torques.size()) {
    tarven_utils::fault(fmt::format("invalid contact force index {}", active));
  }
  return active;
}

/// Writes v at `at` and advances it.
void put(std::span<float> out, std::size_t& at, const Eigen::Vector3f& v) {
  out[at] = v.x();
  out[at + 1] = v.y();
  out[at + 2] = v.z();
  at += 3;
}

/// v in the basis (n, t1, t2).
Eigen::Vector3f in_contact_frame(const Eigen::Vector3f& v, const Eigen::Vector3f& n, const TangentBasis& basis) {
  return {v.dot(n), v.dot(basis.t1), v.dot(basis.t2)};
}

}  // namespace

// Sums force and torque over the contacts that have a force entry and reports them in a frame
// built on their mean normal. Contacts without an entry count neither towards the sums nor towards
// the averages.
void compute_net_force(const ContactSensor& sensor, const ContactInputs& inputs, std::span<float> out) {
  std::uint64_t count = 0;
  Eigen::Vector3f normal_sum = Eigen::Vector3f::Zero(), first_normal = Eigen::Vector3f::Zero();
  Eigen::Vector3f force_sum = Eigen::Vector3f::Zero(), torque_sum = Eigen::Vector3f::Zero();
  Eigen::Vector3f weighted_pos = Eigen::Vector3f::Zero(), pos_sum = Eigen::Vector3f::Zero();
  float weight_sum = 0.0f, dist_sum = 0.0f;
  visit_contacts(sensor, inputs, [&](std::uint64_t c, std::uint64_t) {
    const auto active = force_entry(inputs, c);
    if (!active) return true;
    const Contact& contact = inputs.set.contacts[c];
    const Eigen::Vector3f& force = inputs.forces->contact_forces[*active];
    if (count == 0) first_normal = contact.normal;
    ++count;
    normal_sum += contact.normal;
    force_sum += force;
    if (sensor.report.torque) torque_sum += inputs.forces->contact_torques[*active];
    const float magnitude = force.norm();
    weighted_pos += magnitude * contact.position;
    pos_sum += contact.position;
    weight_sum += magnitude;
    if (sensor.report.dist) dist_sum += contact.depth;
    return true;
  });
  // Nothing is written in this case, so the span keeps its earlier contents.
  if (count == 0) return;
  // Normals that cancel out leave no mean direction; the first contact's stands in.
  const float length = normal_sum.norm();
  const Eigen::Vector3f n = length > 1e-6f ? Eigen::Vector3f(normal_sum / length) : first_normal;
  const TangentBasis basis = tangent_basis(n);
  std::size_t at = 0;
  if (sensor.report.force) put(out, at, in_contact_frame(force_sum, n, basis));
  if (sensor.report.torque) put(out, at, in_contact_frame(torque_sum, n, basis));
  if (sensor.report.dist) out[at++] = dist_sum / static_cast<float>(count);
  if (sensor.report.pos) {
    // The position is weighted by force magnitude: 3 at x = 0 and 1 at x = 4 give x = 1. If all
    // forces are zero the weights cannot be divided by, and the plain mean is used.
    put(out, at, weight_sum > 0.0f ? Eigen::Vector3f(weighted_pos / weight_sum)
                                   : Eigen::Vector3f(pos_sum / static_cast<float>(count)));
  }
  if (sensor.report.normal) put(out, at, n);
  if (sensor.report.tangent) put(out, at, basis.t1);
}

// Reports up to max_num single contacts, each in its own block of block_size() values. Blocks
// beyond the contacts found are not written.
void compute_reduce_sensor_values(const ContactSensor& sensor, const ContactInputs& inputs, std::span<float> out,
                                  tarven_utils::mem::object::ObjectPoolsCell& pools) {
  using Candidates = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  auto candidates = tarven_utils::mem::object::ObjectPools::take<Candidates>(pools);
  const bool first_only = sensor.reduce == ContactSensorReduce::None_;
  visit_contacts(sensor, inputs, [&](std::uint64_t c, std::uint64_t a) {
    // Only the unsorted mode may stop early; the sorting modes need every candidate before the
    // best max_num can be picked.
    if (first_only && candidates->size() >= sensor.max_num) return false;
    candidates->emplace_back(c, a);
    return true;
  });
  const auto force_squared = [&](const std::pair<std::uint64_t, std::uint64_t>& candidate) {
    const auto active = force_entry(inputs, candidate.first);
    // A contact without a force entry ranks as zero force. Squaring keeps the order of the
    // magnitudes and saves the square root.
    return active ? inputs.forces->contact_forces[*active].squaredNorm() : 0.0f;
  };
  switch (sensor.reduce) {
    case ContactSensorReduce::None_:
      break;
    case ContactSensorReduce::MinDist:
      // The stable sort keeps contacts of equal depth in visiting order, so ties resolve the same
      // way for the same input.
      std::ranges::stable_sort(*candidates, {}, [&](const auto& candidate) {
        return inputs.set.contacts[candidate.first].depth;
      });
      break;
    case ContactSensorReduce::MaxForce:
      std::ranges::stable_sort(*candidates, std::ranges::greater{}, force_squared);
      break;
    case ContactSensorReduce::NetForce:
      tarven_utils::fault("a net-force contact sensor has no reduced contacts");
  }
  const std::uint64_t kept = std::min<std::uint64_t>(candidates->size(), sensor.max_num);
  const std::uint64_t block = sensor.report.block_size();
  for (std::uint64_t j = 0; j < kept; ++j) {
    const auto [c, a] = (*candidates)[j];
    const Contact& contact = inputs.set.contacts[c];
    const TangentBasis basis = tangent_basis(contact.normal);
    // True when the contact's first collider is not the first side of the sensor's pair. Position,
    // normal and tangent are then given from the other side, while force and torque stay in the
    // contact's stored frame.
    const bool flipped = contact.collider_a != a;
    const auto active = force_entry(inputs, c);
    std::size_t at = j * block;
    if (sensor.report.force) {
      if (active) put(out, at, in_contact_frame(inputs.forces->contact_forces[*active], contact.normal, basis));
      else at += 3;
    }
    if (sensor.report.torque) {
      if (active) put(out, at, in_contact_frame(inputs.forces->contact_torques[*active], contact.normal, basis));
      else at += 3;
    }
    if (sensor.report.dist) out[at++] = contact.depth;
    if (sensor.report.pos) {
      // For a flipped contact the point moves along the stored normal by the depth.
      put(out, at, flipped ? Eigen::Vector3f(contact.position + contact.depth * contact.normal) : contact.position);
    }
    if (sensor.report.normal) put(out, at, flipped ? Eigen::Vector3f(-contact.normal) : contact.normal);
    if (sensor.report.tangent) put(out, at, flipped ? Eigen::Vector3f(-basis.t1) : basis.t1);
  }
}

void ContactSensorBatch::compute_sensor_values(const tarvensim_sensors::low::model::SensorComputeContext& ctx) const {
  if (sensors.empty()) return;
  const auto* contacts = ctx.data.try_get<tarvensim_collision::low::data::ContactData>();
  if (contacts == nullptr) return;
  const auto* pipeline = ctx.pipeline.data.try_get<tarvensim_collision::low::data::ContactPipelineData>();
  // The forces pointer stays null when there is no pipeline data, and force_entry deals with that.
  const ContactInputs inputs{contacts->set, pipeline == nullptr ? nullptr : &pipeline->forces};
  for (std::uint64_t i = 0; i < sensors.size(); ++i) {
    const ContactSensor& sensor = sensors[i];
    const auto [start, end] = get_sensor_value_range(i);
    if (end > ctx.values.size()) tarven_utils::fault("contact sensor values beyond the batch");
    std::span<float> out = ctx.values.subspan(start, end - start);
    if (sensor.report.found) {
      // Counts every touching contact, with or without a force entry, so it can exceed the number
      // that enters a net force and is not capped by max_num.
      std::uint64_t found = 0;
      visit_contacts(sensor, inputs, [&](std::uint64_t, std::uint64_t) {
        ++found;
        return true;
      });
      out[0] = static_cast<float>(found);
      // Drops the count's slot so that both compute functions can start writing at offset 0.
      out = out.subspan(1);
    }
    if (sensor.reduce == ContactSensorReduce::NetForce) {
      compute_net_force(sensor, inputs, out);
    } else {
      compute_reduce_sensor_values(sensor, inputs, out, ctx.pools);
    }
  }
}

}  // namespace tarvensim_sensors::builtin::low
