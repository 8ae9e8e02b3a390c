/*
 * Lowers the contact sensors of a scene into a single batch. The two sides named by a record are
 * resolved to collider lists, crossed into a set of collider pairs and stored with the record's
 * reduction and report choices. `contact_value_count` sets the size limit for the early validation
 * as well as for the build, so both accept the same records.
 */
#include "tarvensim_sensors/builtin/builder/contact_group.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include <fmt/core.h>

#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_sensors/builtin/builder/colliders.hpp"
#include "tarvensim_sensors/builtin/low/contact.hpp"

namespace tarvensim_sensors::builtin::builder {

namespace vsd = velkora_scene_descriptor::sensor;
using tarvensim_hl::model::apparent::ApparentModel;
using tarvensim_sensors::model::ApparentSensor;
using tarvensim_sensors::model::SensedObject;
using tarvensim_sensors::model::SensorKind;

namespace {

// The values are matched by position, so their order must follow the target type's.
low::ContactSensorReport report_of(const vsd::ContactSensorReport& r) {
  return {r.found, r.force, r.torque, r.dist, r.pos, r.normal, r.tangent};
}

low::ContactSensorReduce reduce_of(vsd::ContactSensorReduce reduce) {
  switch (reduce) {
    case vsd::ContactSensorReduce::MinDist:
      return low::ContactSensorReduce::MinDist;
    case vsd::ContactSensorReduce::MaxForce:
      return low::ContactSensorReduce::MaxForce;
    case vsd::ContactSensorReduce::NetForce:
      return low::ContactSensorReduce::NetForce;
    case vsd::ContactSensorReduce::None_:
      break;
  }
  // Reached for `None_` and for a value outside the enumerators. With no `default` label, a
  // compiler can warn when a new enumerator is left out above.
  return low::ContactSensorReduce::None_;
}

using Colliders = std::expected<std::vector<std::uint64_t>, std::string>;

Colliders geom_side(const ApparentModel& apparent, const std::string& name) {
  const auto found = apparent.geom_names.find(name);
  if (found == apparent.geom_names.end()) return std::unexpected(fmt::format("missing geom :{}", name));
  std::vector<std::uint64_t> out;
  // A geometry without colliders gives an empty side and hence no pairs; only an unknown name is
  // an error.
  append_geom_colliders(apparent, found->second, out);
  return out;
}

Colliders link_side(const ApparentModel& apparent, const std::string& name, bool subtree) {
  const auto found = apparent.link_names.find(name);
  if (found == apparent.link_names.end()) return std::unexpected(fmt::format("failed to get link by name:{}", name));
  std::vector<std::uint64_t> out;
  // The subtree form includes the named link itself as well as its descendants.
  if (subtree) {
    append_subtree_colliders(apparent, found->second, out);
  } else {
    append_link_colliders(apparent, found->second, out);
  }
  return out;
}

/// The collider sets of the first and the second side.
std::expected<std::pair<std::vector<std::uint64_t>, std::vector<std::uint64_t>>, std::string> sides(
    const ApparentModel& apparent, const vsd::ContactMatch& match) {
  const auto both = [](Colliders a, Colliders b)
      -> std::expected<std::pair<std::vector<std::uint64_t>, std::vector<std::uint64_t>>, std::string> {
    // Both sides are already resolved at this point; if both failed, the first side's error is the
    // one reported.
    if (!a) return std::unexpected(a.error());
    if (!b) return std::unexpected(b.error());
    return std::pair{std::move(*a), std::move(*b)};
  };
  if (const auto* geoms = std::get_if<vsd::GeomPair>(&match)) {
    return both(geom_side(apparent, geoms->a), geom_side(apparent, geoms->b));
  }
  if (const auto* links = std::get_if<vsd::LinkPair>(&match)) {
    return both(link_side(apparent, links->a, false), link_side(apparent, links->b, false));
  }
  // `std::get` throws for any other alternative, so a new kind of match needs its own branch
  // above.
  const auto& subtrees = std::get<vsd::SubtreePair>(match);
  return both(link_side(apparent, subtrees.a, true), link_side(apparent, subtrees.b, true));
}

/// Every (a, b) of the two sides, ascending. A collider paired with itself has no
/// contacts and is dropped; (a, b) and (b, a) name the same contacts, so only
/// (smaller, larger) is kept when both occur and no contact is counted twice.
std::vector<std::pair<std::uint64_t, std::uint64_t>> collider_pairs(const std::vector<std::uint64_t>& first,
                                                                     const std::vector<std::uint64_t>& second) {
  // The set removes repeated pairs and provides the ascending order.
  std::set<std::pair<std::uint64_t, std::uint64_t>> all;
  for (const std::uint64_t a : first) {
    for (const std::uint64_t b : second) {
      if (a != b) all.emplace(a, b);
    }
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
  pairs.reserve(all.size());
  for (const auto& [a, b] : all) {
    // With both sides {1, 2} the set holds (1, 2) and (2, 1), and only (1, 2) is kept. With first
    // side {5} and second side {3} there is no mirrored pair, so (5, 3) stays as it is, larger
    // index first.
    if (a > b && all.contains({b, a})) continue;
    pairs.emplace_back(a, b);
  }
  return pairs;
}

}  // namespace

std::optional<std::uint64_t> contact_value_count(const vsd::ContactSensor& record) {
  // The found value is counted once per sensor, however many contact blocks follow.
  const std::uint64_t found = record.report.found ? 1 : 0;
  const low::ContactSensorReport report = report_of(record.report);
  const std::uint64_t block = report.block_size();
  // A net force is one block whatever `max_num` says.
  const std::uint64_t blocks = record.reduce == vsd::ContactSensorReduce::NetForce ? 1 : record.max_num;
  // Dividing the limit avoids a product that could overflow. With a limit of 16777216, found 1 and
  // a block of 3, up to 5592405 blocks fit, which gives exactly 16777216 values. A block of 0
  // skips the division, and the count is then just the found value.
  if (block != 0 && blocks > (kMaxContactSensorValues - found) / block) return std::nullopt;
  return found + blocks * block;
}

GroupResult BuildSensorGroup<vsd::ContactSensor>::build(std::vector<vsd::ContactSensor>& group,
                                                        SensorGroupContext& context) {
  // Takes over the caller's records; the `clear` leaves the caller's vector definitely empty.
  const std::vector<vsd::ContactSensor> records = std::move(group);
  group.clear();
  const auto& apparent = context.model.store().get<ApparentModel>();
  auto batch = std::make_unique<low::ContactSensorBatch>();
  LowerSensorGroup lowered;
  for (const vsd::ContactSensor& record : records) {
    const auto collider_sides = sides(apparent, record.match_);
    if (!collider_sides) return std::unexpected(collider_sides.error());
    // Repeats the limit for callers that did not validate first; the pairs are expanded only after
    // it passes.
    if (!contact_value_count(record)) {
      return std::unexpected(fmt::format("contact sensor has more than {} values", kMaxContactSensorValues));
    }
    // The count before `add` is the index this sensor will have in the batch. The sensed object
    // stays `None`, since the sensor watches pairs and not one object.
    lowered.sensors.push_back(ApparentSensor{SensedObject{}, record.name, context.base_batch, batch->num_sensors(),
                                             SensorKind::Contact});
    batch->add({collider_pairs(collider_sides->first, collider_sides->second), record.max_num,
                reduce_of(record.reduce), report_of(record.report)});
  }
  // An empty record list still yields one group, with a batch that holds no sensors.
  lowered.batch = std::move(batch);
  std::vector<LowerSensorGroup> groups;
  groups.push_back(std::move(lowered));
  return groups;
}

}  // namespace tarvensim_sensors::builtin::builder
