// Contact sensors: the reductions on hand-made contact sets, and a box resting on
// the ground in a compiled world.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sensor_world.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_sensors/builtin/builder/contact_group.hpp"
#include "tarvensim_sensors/builtin/low/contact.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"

namespace {

using namespace sensor_world;
using tarvensim_collision::low::data::Contact;
using tarvensim_collision::low::data::ContactData;
using tarvensim_collision::low::data::ContactForces;
using tarvensim_collision::low::data::ContactSet;
using tarvensim_collision::low::data::kNotActive;
using tarvensim_collision::low::data::TouchingPair;
using tarvensim_sensors::builtin::low::ContactInputs;
using tarvensim_sensors::builtin::low::ContactSensor;
using tarvensim_sensors::builtin::low::ContactSensorBatch;
using tarvensim_sensors::builtin::low::ContactSensorReduce;
using tarvensim_sensors::builtin::low::ContactSensorReport;

/// Contacts between colliders 2 and 5 (stored with 2 first, normal +z from 2 to 5):
/// depths −0.01, −0.03, −0.03, −0.02; the third contact has no force entry.
struct HandMadeContacts {
  HandMadeContacts() {
    // Contacts 1 and 2 share a depth on purpose, so a sort by distance has a tie to settle. The x
    // position equals the contact's index, so a reported position tells which contact it came
    // from.
    const float depths[] = {-0.01f, -0.03f, -0.03f, -0.02f};
    for (int i = 0; i < 4; ++i) {
      Contact c;
      c.collider_a = 2;
      c.collider_b = 5;
      c.normal = Eigen::Vector3f::UnitZ();
      c.position = Eigen::Vector3f(static_cast<float>(i), 0, 0);
      c.depth = depths[i];
      set.contacts.push_back(c);
    }
    // Maps a contact's index to its row in the force and torque lists below. Contact 2 has no row,
    // so the numbering shifts after it: contact 3 reads row 2, and using the contact index as the
    // row would give contact 2 the force that belongs to contact 3.
    set.contact_to_active = {0, 1, kNotActive, 2};
    // The key is built through OrderedPair, while the value keeps collider 2 as the stored first
    // side and covers contacts 0 to 3. A sensor that names the pair as {5, 2} still finds this
    // entry, which the orientation test below relies on.
    set.touching_pairs[tarvensim_core::utils::OrderedPair::from({2, 5})] = TouchingPair{2, 5, 0, 4};
    // These are vectors in world axes with lengths √1.25 ≈ 1.118, 3 and √4.0625 ≈ 2.016. The
    // lengths differ, so sorting by force has one answer among the contacts that have an entry.
    forces.contact_forces = {{0.5f, 0, 1}, {0, 0, 3}, {0, 0.25f, 2}};
    forces.contact_torques = {{0, 0, 0.1f}, {0, 0, 0.2f}, {0, 0, 0.3f}};
  }
  // The result carries a pointer to forces, so it must not outlive this object. The callers below
  // build it and use it within one call.
  ContactInputs inputs() const { return {set, &forces}; }

  ContactSet set;
  ContactForces forces;
};

// Runs one sensor over the hand-made contacts and returns its whole output block. The buffer is
// sized by the sensor's own value_count() and starts at zero.
std::vector<float> reduce(const ContactSensor& sensor, const HandMadeContacts& contacts) {
  std::vector<float> out(sensor.value_count(), 0.0f);
  tarven_utils::mem::object::ObjectPoolsCell& pools = tarven_utils::mem::MEM_POOL();
  tarvensim_sensors::builtin::low::compute_reduce_sensor_values(sensor, contacts.inputs(), out, pools);
  return out;
}

TEST(ContactReductions, ReportTheChosenContactsInOrder) {
  const HandMadeContacts contacts;
  // One sensor and the values it must write, in output order; the label only identifies a failure.
  struct Case {
    std::string label;
    ContactSensor sensor;
    std::vector<float> expected;
  };
  const ContactSensorReport dist{.dist = true};
  // With force and dist both on, one contact takes four values: the force along the normal, the
  // force along the two tangents, then the distance. Contact 3 has force (0, 0.25, 2), normal +z
  // and tangents +y and −x, which gives 2, 0.25, 0 and then −0.02.
  const Case cases[] = {
      // Visiting order, cut at max_num.
      {"first one", {{{2, 5}}, 1, ContactSensorReduce::None_, dist}, {-0.01f}},
      {"first three", {{{2, 5}}, 3, ContactSensorReduce::None_, dist}, {-0.01f, -0.03f, -0.03f}},
      // Deepest first; the two equal depths keep their list order (contacts 1, 2).
      {"min dist", {{{2, 5}}, 3, ContactSensorReduce::MinDist, {.force = true, .dist = true}},
       {3, 0, 0, -0.03f, 0, 0, 0, -0.03f, 2, 0.25f, 0, -0.02f}},
      // Largest force first; the contact without a force entry counts as 0 and writes
      // zero force but its distance.
      {"max force", {{{2, 5}}, 4, ContactSensorReduce::MaxForce, {.force = true, .dist = true}},
       {3, 0, 0, -0.03f, 2, 0.25f, 0, -0.02f, 1, 0, -0.5f, -0.01f, 0, 0, 0, -0.03f}},
      // More blocks than contacts: the rest stays 0.
      {"spare blocks", {{{2, 5}}, 6, ContactSensorReduce::MinDist, dist}, {-0.03f, -0.03f, -0.02f, -0.01f, 0, 0}},
      {"no pair", {{{2, 6}}, 2, ContactSensorReduce::None_, dist}, {0, 0}},
  };
  for (const Case& c : cases) {
    const auto out = reduce(c.sensor, contacts);
    // A wrong size must stop the test here, because the loop below indexes the expected values
    // with the size of the output.
    ASSERT_EQ(out.size(), c.expected.size()) << c.label;
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-6f) << c.label << " " << i;
  }
}

TEST(ContactReductions, TheFirstSideDecidesTheOrientation) {
  const HandMadeContacts contacts;
  // One block with these six fields on has 16 values: force at 0 to 2, torque at 3 to 5, distance
  // at 6, position at 7 to 9, normal at 10 to 12 and tangent at 13 to 15.
  const ContactSensorReport all{.force = true, .torque = true, .dist = true, .pos = true, .normal = true,
                                .tangent = true};
  // Normal +z: helper axis x, t1 = z × x = +y, t2 = z × y = −x.
  const std::vector<float> as_stored = {1, 0, -0.5f, 0.1f, 0, 0, -0.01f, 0, 0, 0, 0, 0, 1, 0, 1, 0};
  // Naming collider 5 first negates the normal and the tangent and moves the point by depth times
  // the stored normal, here from z = 0 to z = −0.01. The force and torque components keep their
  // signs, so a pressing contact reads a positive normal force from either side.
  const std::vector<float> from_b = {1, 0, -0.5f, 0.1f, 0, 0, -0.01f, 0, 0, -0.01f, 0, 0, -1, 0, -1, 0};
  EXPECT_EQ(reduce({{{2, 5}}, 1, ContactSensorReduce::None_, all}, contacts), as_stored);
  const auto flipped = reduce({{{5, 2}}, 1, ContactSensorReduce::None_, all}, contacts);
  ASSERT_EQ(flipped.size(), from_b.size());
  for (std::size_t i = 0; i < from_b.size(); ++i) EXPECT_NEAR(flipped[i], from_b[i], 1e-7f) << i;
}

TEST(ContactReductions, NetForceCombinesTheContactsWithForces) {
  // Not const, unlike in the tests above, because the forces are zeroed further down.
  HandMadeContacts contacts;
  const ContactSensor sensor{{{2, 5}}, 7, ContactSensorReduce::NetForce,
                             {.force = true, .torque = true, .dist = true, .pos = true, .normal = true,
                              .tangent = true}};
  ASSERT_EQ(sensor.value_count(), 16u);  // one block whatever max_num says
  std::vector<float> out(16, 0.0f);
  tarvensim_sensors::builtin::low::compute_net_force(sensor, contacts.inputs(), out);
  // Contacts 0, 1, 3 have forces: ΣF = (0.5, 0.25, 6), ΣT = (0, 0, 0.6), mean depth
  // −0.02, positions weighted by |F|.
  const float w0 = std::sqrt(1.25f), w1 = 3.0f, w3 = std::sqrt(4.0625f);
  // The weights are about 1.118, 3 and 2.016, so x ≈ 9.047 / 6.134 ≈ 1.475. Contact 2 has no force
  // entry and takes no part, although it lies in the same pair.
  const float x = (w0 * 0 + w1 * 1 + w3 * 3) / (w0 + w1 + w3);
  // The summed force (0.5, 0.25, 6) is written along the normal, +y and −x, hence 6, 0.25, −0.5.
  const std::vector<float> expected = {6, 0.25f, -0.5f, 0.6f, 0, 0, -0.02f, x, 0, 0, 0, 0, 1, 0, 1, 0};
  for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(out[i], expected[i], 1e-5f) << i;

  // All forces zero: the position is the plain mean of the counted contacts.
  for (auto& f : contacts.forces.contact_forces) f.setZero();
  std::vector<float> zero(16, 0.0f);
  tarvensim_sensors::builtin::low::compute_net_force(sensor, contacts.inputs(), zero);
  // Contacts 0, 1 and 3 still count because their entries exist, even though the forces are zero:
  // (0 + 1 + 3) / 3 = 4/3. Dividing by the summed weights would be 0/0 here.
  EXPECT_NEAR(zero[7], 4.0f / 3.0f, 1e-6f);
  EXPECT_EQ(zero[0], 0.0f);
  EXPECT_EQ(zero[12], 1.0f);
}

TEST(ContactValueCount, IsBoundedWithoutOverflow) {
  vsd::sensor::ContactSensor record;
  record.report = {.found = true, .force = true};
  // The count is one value for found plus three per contact. This max_num is 5592405, so the total
  // is 1 + 3 · 5592405 = 16777216, exactly the largest count accepted; one more contact gives
  // 16777219 and no result.
  record.max_num = ((std::uint64_t{1} << 24) - 1) / 3;
  EXPECT_EQ(tarvensim_sensors::builtin::builder::contact_value_count(record), std::uint64_t{1} << 24);
  ++record.max_num;
  EXPECT_EQ(tarvensim_sensors::builtin::builder::contact_value_count(record), std::nullopt);
  // Three times the largest size_t does not fit in the type, so the bound has to hold without
  // relying on a wrapped product.
  record.max_num = std::numeric_limits<std::size_t>::max();
  EXPECT_EQ(tarvensim_sensors::builtin::builder::contact_value_count(record), std::nullopt);
  // max_num is still at its largest value, but a net force is a single block, so the count is 1 +
  // 3 = 4.
  record.reduce = vsd::sensor::ContactSensorReduce::NetForce;
  EXPECT_EQ(tarvensim_sensors::builtin::builder::contact_value_count(record), 4u);
  // found is written once per sensor and not once per contact, so with nothing else reported even
  // the largest max_num gives one value.
  record.report = {.found = true};
  record.reduce = vsd::sensor::ContactSensorReduce::None_;
  EXPECT_EQ(tarvensim_sensors::builtin::builder::contact_value_count(record), 1u);
}

constexpr float kHalf = 0.1f;
// A cube of half extent h has volume 8h³, here 0.008, so the product is about 78.48. The resting
// box must show this as its normal load.
constexpr double kWeight = 1000.0 * 8.0 * kHalf * kHalf * kHalf * 9.81;

// The arguments follow the field order of the record, which is filled by position.
vsd::sensor::ContactSensor contact(std::string name, vsd::sensor::ContactMatch match, std::size_t max_num,
                                   vsd::sensor::ContactSensorReport report, vsd::sensor::ContactSensorReduce reduce) {
  return {std::move(name), std::move(match), max_num, report, reduce};
}

/// A box "box" (geometry "cube", collider 1) resting on the plane "ground" (collider
/// 0) of the fixed body "floor".
vsd::World resting_box() {
  namespace s = vsd::sensor;
  vsd::World world;
  Geometry ground = geometry(ShapeType::Plane, {10, 10, 0.1f});
  ground.name = "ground";
  Link floor;
  floor.name = "floor";
  floor.geoms = {ground};
  Link box;
  box.name = "box";
  // The box starts with its lower face 1 mm above the plane and has to settle first. The x and y
  // offsets make the contact point differ from the world origin, so the position checks cannot
  // pass on zeros.
  box.local_translation = Eigen::Vector3f(0.3f, -0.2f, kHalf + 1e-3f);
  Geometry cube = geometry(ShapeType::Box, {kHalf, kHalf, kHalf});
  cube.name = "cube";
  box.geoms = {cube};
  world.hierarchy.bodies = {body(std::move(floor)), body(std::move(box), true)};
  // Seven fields give 17 values for one contact: found at 0, force at 1 to 3, torque at 4 to 6,
  // distance at 7, position at 8 to 10, normal at 11 to 13 and tangent at 14 to 16.
  const s::ContactSensorReport everything{true, true, true, true, true, true, true};
  // The pairs name the two sides in both orders and by geometry, link and subtree, yet apart from
  // "self" they all describe the same contact. Keep "self" last, since the test below finds it
  // with back().
  world.sensors.contact = {
      contact("net", s::GeomPair{"ground", "cube"}, 5, {.found = true, .force = true, .pos = true, .normal = true},
              s::ContactSensorReduce::NetForce),
      contact("net_from_box", s::LinkPair{"box", "floor"}, 1, {.found = true, .force = true},
              s::ContactSensorReduce::NetForce),
      contact("deepest", s::GeomPair{"ground", "cube"}, 2, {.found = false, .dist = true},
              s::ContactSensorReduce::MinDist),
      contact("first", s::SubtreePair{"box", "floor"}, 1, everything, s::ContactSensorReduce::None_),
      contact("strongest", s::GeomPair{"cube", "ground"}, 4, {.found = false, .force = true},
              s::ContactSensorReduce::MaxForce),
      contact("count", s::GeomPair{"cube", "ground"}, 0, {.found = true}, s::ContactSensorReduce::MinDist),
      contact("self", s::GeomPair{"cube", "cube"}, 1, {.found = true, .force = true}, s::ContactSensorReduce::None_),
  };
  world.simulate_option.timestep = 0.005f;
  return world;
}

TEST(ContactSensors, ReadTheRestingBox) {
  Sim sim(resting_box());
  sim.step(400);  // 2 s: at rest on four corners
  const auto& set = sim.state.get<ContactData>().set;
  ASSERT_EQ(set.contacts.size(), 4u);

  const auto net = sim.values("net");
  // found, then three values each for force, position and normal; the max_num of 5 does not
  // multiply them for a net force.
  ASSERT_EQ(net.size(), 10u);
  EXPECT_EQ(net[0], 4.0f);
  EXPECT_NEAR(net[1], kWeight, 0.01 * kWeight);
  EXPECT_NEAR(net[2], 0.0, 1e-3 * kWeight);
  EXPECT_NEAR(net[3], 0.0, 1e-3 * kWeight);
  // The force-weighted contact point is under the box's centre, on the ground.
  EXPECT_NEAR(net[4], 0.3f, 1e-3f);
  EXPECT_NEAR(net[5], -0.2f, 1e-3f);
  EXPECT_NEAR(net[6], 0.0f, 2e-3f);
  EXPECT_NEAR(net[9], 1.0f, 1e-6f);
  // A net force is not oriented by the sides.
  const auto from_box = sim.values("net_from_box");
  EXPECT_EQ(from_box[0], 4.0f);
  EXPECT_NEAR(from_box[1], net[1], 1e-4 * kWeight);

  std::vector<float> depths;
  for (const Contact& c : set.contacts) depths.push_back(c.depth);
  // Depths are negative when the shapes overlap, so ascending order puts the deepest contact
  // first.
  std::ranges::stable_sort(depths);
  const auto deepest = sim.values("deepest");
  ASSERT_EQ(deepest.size(), 2u);
  // Exact equality is meant: the sensor passes a contact's depth on unchanged.
  EXPECT_EQ(deepest[0], depths[0]);
  EXPECT_EQ(deepest[1], depths[1]);

  // Seen from the box, the first contact's normal points down into the ground and
  // its point moves onto the box's surface.
  const Contact& c0 = set.contacts[0];
  const auto first = sim.values("first");
  ASSERT_EQ(first.size(), 17u);
  // found counts all four matching contacts, although max_num leaves room for only one block.
  EXPECT_EQ(first[0], 4.0f);
  EXPECT_GT(first[1], 0.0f);
  EXPECT_EQ(first[7], c0.depth);
  const Eigen::Vector3f shifted = c0.position + c0.depth * c0.normal;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(first[8 + k], shifted[k], 1e-6f);
    EXPECT_NEAR(first[11 + k], -c0.normal[k], 1e-6f);
  }
  // The tangent must be perpendicular to the normal, so their dot product is zero whichever sign
  // the normal has.
  EXPECT_NEAR(first[14] * c0.normal.x() + first[15] * c0.normal.y() + first[16] * c0.normal.z(), 0.0f, 1e-6f);

  const auto strongest = sim.values("strongest");
  ASSERT_EQ(strongest.size(), 12u);
  // Element 3j is the normal component of block j, and the four together carry the whole weight.
  EXPECT_NEAR(strongest[0] + strongest[3] + strongest[6] + strongest[9], kWeight, 0.01 * kWeight);
  // Largest force first (the basis change keeps each force's length).
  const auto length = [&](int j) { return Eigen::Vector3f(strongest[3 * j], strongest[3 * j + 1], strongest[3 * j + 2]).norm(); };
  for (int j = 1; j < 4; ++j) EXPECT_GE(length(j - 1) * 1.00001f, length(j)) << j;

  // A max_num of 0 leaves no contact blocks but does not limit the count itself.
  EXPECT_EQ(sim.values("count"), std::vector<float>{4.0f});
  // A geometry paired with itself watches nothing.
  EXPECT_EQ(sim.values("self"), (std::vector<float>{0, 0, 0, 0}));
  const auto& batch = *sim.model.store().get<tarvensim_sensors::low::model::SensorModel>().batches.get<ContactSensorBatch>();
  EXPECT_TRUE(batch.sensors.back().pairs.empty());

  // Lifted clear of the ground, every value reads 0 on the next step.
  std::vector<float> pos = sim.state.get<tarvensim_core::data::kinematics::DofKinematics>().dof_pos;
  pos.at(2) += 1.0f;
  ASSERT_TRUE(sim.state.set_dof_pos(sim.model, pos).has_value());
  // The values change only when the world is stepped. This step also shows that readings from the
  // earlier contacts are not left behind.
  sim.step();
  for (const char* name : {"net", "net_from_box", "deepest", "first", "strongest", "count", "self"}) {
    for (float v : sim.values(name)) EXPECT_EQ(v, 0.0f) << name;
  }
}

TEST(ContactSensors, CompileErrors) {
  namespace s = vsd::sensor;
  struct Case {
    std::string label;
    s::ContactMatch match;
    std::size_t max_num;
    std::string message;
  };
  // The unknown name stands on the first side in one case and on the second in the others, so both
  // sides must be resolved. The last case asks for 1 + 3 · 2²³ = 25165825 values, above the limit
  // of 16777216.
  const Case cases[] = {
      {"unknown geometry", s::GeomPair{"cube", "nope"}, 1, "missing geom :nope"},
      {"unknown link", s::LinkPair{"nope", "box"}, 1, "failed to get link by name:nope"},
      {"unknown subtree", s::SubtreePair{"box", "nope"}, 1, "failed to get link by name:nope"},
      {"too many values", s::GeomPair{"cube", "ground"}, std::size_t{1} << 23,
       "Invalid sensor configuration: contact \"big\" at index 1 has more than 16777216 values"},
  };
  for (const Case& c : cases) {
    vsd::World world = resting_box();
    // A valid sensor comes first so that the failing one has index 1, which the expected message
    // must report.
    world.sensors.contact = {contact("ok", s::GeomPair{"cube", "ground"}, 1, {}, s::ContactSensorReduce::None_),
                             contact("big", c.match, c.max_num, {.found = true, .force = true},
                                     s::ContactSensorReduce::None_)};
    EXPECT_EQ(compile_error(world), c.message) << c.label;
  }
  vsd::World unnamed = resting_box();
  // A sensor without a name still needs a readable message, so a placeholder and the index
  // identify it.
  unnamed.sensors.contact = {{std::nullopt, s::GeomPair{"cube", "ground"}, std::size_t{1} << 40, {.found = true, .force = true}, {}}};
  EXPECT_EQ(compile_error(unnamed),
            "Invalid sensor configuration: contact \"<unnamed>\" at index 0 has more than 16777216 values");
}

}  // namespace
