/*
 * Checks how replicated elements are named and placed, and how references elsewhere in the world
 * follow the copies. Compiling a replicate repeats its child nodes, appends a suffix to their
 * names and notes in a ReplicateRecorder which suffixes an original name received. The reference
 * passes read that recorder to multiply constraints, sensors, tendons, actuators and ignored link
 * pairs. Earlier tests fill the recorder by hand, so lookup and passes run without a compile;
 * later ones run compile and look at what it recorded.
 */
#include "mjcf2vsd/compile/replicate.hpp"
#include "mjcf2vsd/compile/replicate_references.hpp"

#include <gtest/gtest.h>

#include "mjcf_parser/elements/parse_extended_buf.hpp"

namespace n2_replicate_test {

namespace {

namespace model = mjcf_parser::model;
namespace vsd = velkora_scene_descriptor;
using mjcf2vsd::compile::replicate::copy_suffix;
using mjcf2vsd::compile::replicate::ReplicateRecorder;
using Strings = std::vector<std::string>;

TEST(ReplicateSuffix, WidthComesFromTheCount) {
  struct Case {
    std::string sep;
    std::uint64_t index, count;
    std::string suffix;
  };
  // The width is the number of digits in the count itself, not in the highest index: with 10
  // copies the indices end at 9, yet the first suffix is 00. The separator comes before the
  // padding, so index 0 of 12 with a dash gives -00.
  const Case cases[] = {{"", 0, 1, "0"},    {"", 0, 10, "00"},   {"", 9, 10, "09"},   {"", 8, 9, "8"},
                        {"", 5, 100, "005"}, {"-", 0, 12, "-00"}, {"-", 11, 12, "-11"}};
  for (const auto& c : cases) EXPECT_EQ(copy_suffix(c.sep, c.index, c.count), c.suffix);
}

/// Instance 0 encloses instance 1.
ReplicateRecorder nested() {
  ReplicateRecorder r;
  // The position in the list is the instance number and the value is the enclosing instance, with
  // nullopt for an outermost one.
  r.parents = {std::nullopt, 0};
  return r;
}

TEST(SuffixMap, NestedReplicatesInterleaveInModelOrder) {
  auto r = nested();
  // The inner replicate, instance 1, records first under the plain name. The outer one then sees
  // names that already carry the inner suffix, so its entries below are keyed by lega0 and lega1.
  for (const auto* u : {"a0", "a1"}) r.links.insert("leg", u, 1);
  for (const auto* inner : {"lega0", "lega1"}) {
    for (const auto* u : {"b0", "b1", "b2"}) r.links.insert(inner, u, 0);
  }
  // The lookup chains both levels: leg leads to a0, the joined name lega0 leads to b0, and the
  // result is a0b0. The outer copy varies slowest, which is the order in which the copies stand in
  // the model.
  EXPECT_EQ(r.get(r.links, "leg"), (Strings{"a0b0", "a1b0", "a0b1", "a1b1", "a0b2", "a1b2"}));
  EXPECT_EQ(r.get(r.links, "lega1"), (Strings{"b0", "b1", "b2"}));
  EXPECT_TRUE(r.get(r.links, "arm").empty());
}

TEST(SuffixMap, SiblingNamesOfOneReplicateDoNotExpandEachOther) {
  ReplicateRecorder r;
  r.parents = {std::nullopt};
  for (const auto* name : {"b", "b0"}) {
    for (const auto* u : {"0", "1"}) r.links.insert(name, u, 0);
  }
  // Appending suffix 0 to b gives b0, which is also a recorded name. Both entries belong to
  // instance 0, which does not enclose itself, so the lookup must stop there and not return 00 or
  // 01.
  EXPECT_EQ(r.get(r.links, "b"), (Strings{"0", "1"}));
  EXPECT_EQ(r.get(r.links, "b0"), (Strings{"0", "1"}));
}

/// Links a (copies 0..2) and c, d (copies 0, 1) recorded by three separate replicates;
/// f (copies 0..2) by a fourth; e is outside every replicate. Joints ja (0..2), sites
/// sa (0..2), geoms ga (0, 1).
ReplicateRecorder recorded() {
  ReplicateRecorder r;
  // Four outermost instances, so no lookup on this recorder chains from one to another.
  r.parents = {std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  for (const auto* u : {"0", "1", "2"}) {
    r.links.insert("a", u, 0);
    r.joints.insert("ja", u, 0);
    r.sites.insert("sa", u, 0);
    r.links.insert("f", u, 3);
  }
  // The dash makes these suffixes differ from those of a, which forces the crossing case in the
  // equality test.
  for (const auto* u : {"-0", "-1"}) r.links.insert("c", u, 1);
  for (const auto* u : {"0", "1"}) {
    r.links.insert("d", u, 2);
    r.geoms.insert("ga", u, 2);
  }
  return r;
}

vsd::constraint::EqualityConnect connect(std::string name, std::string a, std::optional<std::string> b) {
  vsd::constraint::EqualityConnect c;
  c.name = std::move(name);
  // Leaving out the second link is allowed and is kept apart from naming a link that was not
  // replicated.
  c.connect_type = vsd::constraint::ConnectLinkAnchor{std::move(a), std::move(b), Eigen::Vector3f::Zero()};
  return c;
}

std::pair<std::string, std::optional<std::string>> links_of(const vsd::constraint::EqualityConnect& c) {
  const auto& l = std::get<vsd::constraint::ConnectLinkAnchor>(c.connect_type);
  return {l.link_a, l.link_b};
}

TEST(ReplicateReferences, EqualityPairingAndCrossing) {
  auto r = recorded();
  vsd::World world;
  auto& connects = world.equality_constraint_set.connects;
  // References with equal suffix lists are paired copy by copy, so a with a gives three
  // constraints and not nine. If only one side was replicated, the other keeps its name. With
  // different lists, as for c and a, all 2 * 3 = 6 combinations are made and the name takes both
  // suffixes: cross, -0 and 1 give cross-01. A constraint whose links were not replicated stays as
  // it is.
  connects = {connect("same", "a", "a"), connect("out", "a", "e"), connect("cross", "c", "a"),
              connect("pair", "a", std::nullopt), connect("keep", "e", "e")};
  // a and f come from two separate replicates with the same count and separator: paired.
  connects.push_back(connect("twin", "a", "f"));
  mjcf2vsd::compile::replicate::replicate_equality(world, r);
  std::vector<std::pair<std::string, std::pair<std::string, std::optional<std::string>>>> got;
  for (const auto& c : connects) got.push_back({*c.name, links_of(c)});
  using P = std::pair<std::string, std::optional<std::string>>;
  // Copies stand where their original stood, and in a crossing the first link varies slowest.
  const std::vector<std::pair<std::string, P>> expected{
      {"same0", {"a0", "a0"}},      {"same1", {"a1", "a1"}},      {"same2", {"a2", "a2"}},
      {"out0", {"a0", "e"}},        {"out1", {"a1", "e"}},        {"out2", {"a2", "e"}},
      {"cross-00", {"c-0", "a0"}},  {"cross-01", {"c-0", "a1"}},  {"cross-02", {"c-0", "a2"}},
      {"cross-10", {"c-1", "a0"}},  {"cross-11", {"c-1", "a1"}},  {"cross-12", {"c-1", "a2"}},
      {"pair0", {"a0", std::nullopt}}, {"pair1", {"a1", std::nullopt}}, {"pair2", {"a2", std::nullopt}},
      {"keep", {"e", "e"}},         {"twin0", {"a0", "f0"}},      {"twin1", {"a1", "f1"}},
      {"twin2", {"a2", "f2"}},
  };
  EXPECT_EQ(got, expected);
}

TEST(ReplicateReferences, SensorsAndCollisionIgnores) {
  auto r = recorded();
  vsd::World world;
  using vsd::sensor::JointSensorType;
  // The neighbours that refer to no replicated joint show that the copies are inserted in place of
  // s and not appended at the end.
  world.sensors.joint = {{"before", "other", JointSensorType::JointPos},
                         {"s", "ja", JointSensorType::JointPos},
                         {"after", "other", JointSensorType::JointVel}};
  vsd::sensor::ContactSensor contact;
  contact.name = "c";
  // Both geoms are the same replicated one, so they are paired by copy: two sensors and no ga0
  // with ga1.
  contact.match_ = vsd::sensor::GeomPair{"ga", "ga"};
  world.sensors.contact = {contact};
  // Replicated on the first side, on the second side and on neither, to cover each place where an
  // expansion can start.
  world.collision_ignores.link_pairs = {{"a", "e"}, {"e", "d"}, {"e", "e"}};
  vsd::sensor::FrameSensor frame;
  frame.name = "f";
  frame.object_type = vsd::sensor::SiteObject{"sa"};
  frame.ref_frame = vsd::sensor::ObjectFrame{vsd::sensor::GeomObject{"other"}};
  world.sensors.frame = {frame};
  mjcf2vsd::compile::replicate::replicate_sensor(world, r);
  mjcf2vsd::compile::replicate::replicate_collision_ignore(world, r);
  Strings joints;
  for (const auto& s : world.sensors.joint) joints.push_back(*s.name + ":" + s.joint);
  EXPECT_EQ(joints, (Strings{"before:other", "s0:ja0", "s1:ja1", "s2:ja2", "after:other"}));
  // The reference object is suffixed with the copy even though it was not copied.
  ASSERT_EQ(world.sensors.frame.size(), 3u);
  EXPECT_EQ(world.sensors.frame[2].name, "f2");
  EXPECT_EQ(world.sensors.frame[2].object_type, vsd::sensor::ObjectType{vsd::sensor::SiteObject{"sa2"}});
  EXPECT_EQ(world.sensors.frame[2].ref_frame,
            vsd::sensor::FrameSensorRef{vsd::sensor::ObjectFrame{vsd::sensor::GeomObject{"other2"}}});
  ASSERT_EQ(world.sensors.contact.size(), 2u);
  // The suffix is added once for each geom of the pair, giving c00, whereas an equality between
  // two equal links adds it just once, as in same0.
  EXPECT_EQ(world.sensors.contact[0].name, "c00");
  EXPECT_EQ(world.sensors.contact[0].match_, (vsd::sensor::ContactMatch{vsd::sensor::GeomPair{"ga0", "ga0"}}));
  EXPECT_EQ(world.sensors.contact[1].name, "c11");
  using Pair = std::array<std::string, 2>;
  EXPECT_EQ(world.collision_ignores.link_pairs,
            (std::vector<Pair>{{"a0", "e"}, {"a1", "e"}, {"a2", "e"}, {"e", "d0"}, {"e", "d1"}, {"e", "e"}}));
}

vsd::tendon::JointTendon tendon(std::optional<std::string> name, Strings joints) {
  vsd::tendon::JointTendon t;
  t.name = std::move(name);
  for (auto& j : joints) t.joints.push_back({std::move(j), 1.0f});
  return t;
}

TEST(ReplicateReferences, TendonsThenActuatorsOnThem) {
  auto r = recorded();
  vsd::World world;
  // The replicated joint stands first in one tendon and second in another, because its position
  // must not matter. The third tendon has no name but is still copied, and the last has nothing to
  // copy.
  world.tendon_set.joint_tendons = {tendon("in_first", {"ja", "other"}), tendon("in_second", {"other", "ja"}),
                                    tendon(std::nullopt, {"ja"}), tendon("none", {"other"})};
  vsd::actuator::Actuator on_tendon;
  on_tendon.name = "m";
  on_tendon.target = vsd::actuator::TendonTarget{"in_first"};
  vsd::actuator::Actuator unnamed;
  unnamed.target = vsd::actuator::JointTarget{"ja"};
  world.actuators = {on_tendon, unnamed};
  // Tendons have to come first. This pass records the suffixes of in_first in r.tendons, and the
  // actuator pass looks its tendon target up there; in the other order it would find no copies of
  // that tendon.
  mjcf2vsd::compile::replicate::replicate_tendon(world, r);
  mjcf2vsd::compile::replicate::replicate_actuator(world, r);

  Strings tendons;
  for (const auto& t : world.tendon_set.joint_tendons) {
    std::string text = t.name.value_or("-") + ":";
    for (const auto& node : t.joints) text += node.joint_name + ",";
    tendons.push_back(text);
  }
  // In a copied tendon only the recorded joint takes the suffix; other keeps its name, unlike the
  // reference object of the frame sensor above.
  EXPECT_EQ(tendons, (Strings{"in_first0:ja0,other,", "in_first1:ja1,other,", "in_first2:ja2,other,",
                              "in_second0:other,ja0,", "in_second1:other,ja1,", "in_second2:other,ja2,", "-:ja0,",
                              "-:ja1,", "-:ja2,", "none:other,"}));
  Strings actuators;
  for (const auto& a : world.actuators) actuators.push_back(a.name.value_or("-") + ":" + a.target.target_name());
  EXPECT_EQ(actuators, (Strings{"m0:in_first0", "m1:in_first1", "m2:in_first2", "-:ja0", "-:ja1", "-:ja2"}));
  EXPECT_EQ(r.get(r.tendons, "in_first"), (Strings{"0", "1", "2"}));
  EXPECT_EQ(r.get(r.actuators, "m"), (Strings{"0", "1", "2"}));
  // The unnamed actuator was copied three times, but nothing may be recorded under an empty name,
  // or unrelated unnamed elements would share that entry.
  EXPECT_TRUE(r.get(r.actuators, "").empty());
}

TEST(ReplicateReferences, NothingRecordedChangesNothing) {
  ReplicateRecorder r;
  vsd::World world;
  world.sensors.joint = {{"s", "ja", vsd::sensor::JointSensorType::JointPos}};
  world.equality_constraint_set.connects = {connect("x", "a", "a")};
  const auto before = world.sensors;
  // With an empty recorder ja and a have no suffixes to look up, so the references must survive
  // unchanged instead of being expanded to zero copies.
  r.gen_replicate_out_tree(world);
  EXPECT_EQ(world.sensors, before);
  EXPECT_EQ(world.equality_constraint_set.connects.size(), 1u);
}

// Returns the first child node of the first world body, which has to be a replicate; std::get
// throws for another node type. Failures are thrown because ASSERT cannot be used in a function
// that returns a value, and GoogleTest reports the exception as a test failure.
model::Replicate replicate_of(const std::string& xml) {
  auto mujoco = mjcf_parser::parse_extended_buf(xml);
  if (!mujoco) throw std::runtime_error(mujoco.error().message());
  return std::get<model::Replicate>(mujoco->bodies.at(0).child_nodes.at(0));
}

TEST(ReplicateCompile, CopiesArePlacedStepByStepAndRecorded) {
  mjcf2vsd::context::CompileOptions options;
  ReplicateRecorder recorder;
  const mjcf2vsd::context::TreeContext context{{}, options, recorder};
  const auto fragment = mjcf2vsd::compile::replicate::compile(
      replicate_of("<mujoco><worldbody><replicate count='4' offset='1 0 0' euler='0 0 90'>"
                   "<body name='leg'><freejoint name='root'/><geom name='g' size='0.1'/></body>"
                   "</replicate></worldbody></mujoco>"),
      context);
  ASSERT_TRUE(fragment.has_value()) << fragment.error().message();
  const auto& bodies = fragment->hierarchy.bodies;
  ASSERT_EQ(bodies.size(), 4u);
  // Each step is taken in the frame of the copy before it, so the offset turns along. Copy 1 moves
  // by 1 0 0; copy 2 starts from a frame turned by 90 degrees and moves by 0 1 0 to reach 1 1 0;
  // copy 3, at 180 degrees, moves by -1 0 0 to reach 0 1 0.
  const Eigen::Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(bodies[k].link.name, "leg" + std::to_string(k));
    EXPECT_LT((bodies[k].link.local_translation - positions[k]).norm(), 1e-5f);
    // Gives an angle from 0 to 2 pi, since the vector norm is never negative. For copy 3 the
    // vector norm is about 0.707 and w about -0.707, so the angle is 2 * 135 = 270 degrees. The
    // same rotation with all signs flipped would read as 90, so the check also depends on the
    // quaternion's sign.
    const float angle = 2.0f * std::atan2(bodies[k].link.local_rotation.vec().norm(), bodies[k].link.local_rotation.w());
    EXPECT_NEAR(angle, static_cast<float>(k) * 1.5707964f, 1e-4f);
  }
  EXPECT_EQ(recorder.get(recorder.links, "leg"), (Strings{"0", "1", "2", "3"}));
  EXPECT_EQ(recorder.get(recorder.geoms, "g"), (Strings{"0", "1", "2", "3"}));
  // The free joint's name is recorded among the ordinary joints.
  EXPECT_EQ(recorder.get(recorder.joints, "root"), (Strings{"0", "1", "2", "3"}));
  EXPECT_TRUE(recorder.open.empty());
}

TEST(ReplicateCompile, NestedReplicatesSuffixInnerFirst) {
  mjcf2vsd::context::CompileOptions options;
  ReplicateRecorder recorder;
  const mjcf2vsd::context::TreeContext context{{}, options, recorder};
  const auto fragment = mjcf2vsd::compile::replicate::compile(
      replicate_of("<mujoco><worldbody><replicate count='3' sep='b'><replicate count='2' sep='a'>"
                   "<body name='leg'><geom size='0.1'/></body></replicate></replicate></worldbody></mujoco>"),
      context);
  ASSERT_TRUE(fragment.has_value()) << fragment.error().message();
  Strings names;
  for (const auto& body : fragment->hierarchy.bodies) names.push_back(*body.link.name);
  // The inner suffix is attached first and the outer one after it, giving lega0b0. The recorder
  // must return the suffixes in this same order, because the reference passes rely on it to match
  // copies.
  EXPECT_EQ(names, (Strings{"lega0b0", "lega1b0", "lega0b1", "lega1b1", "lega0b2", "lega1b2"}));
  EXPECT_EQ(recorder.get(recorder.links, "leg"), (Strings{"a0b0", "a1b0", "a0b1", "a1b1", "a0b2", "a1b2"}));
}

TEST(ReplicateCompile, WorldLevelSitesAndGeoms) {
  mjcf2vsd::context::CompileOptions options;
  ReplicateRecorder recorder;
  const mjcf2vsd::context::TreeContext context{{}, options, recorder};
  const auto fragment = mjcf2vsd::compile::replicate::compile(
      replicate_of("<mujoco><worldbody><replicate count='1'><site name='s'/><geom name='g' size='1'/><geom size='1'/>"
                   "</replicate></worldbody></mujoco>"),
      context);
  ASSERT_TRUE(fragment.has_value()) << fragment.error().message();
  EXPECT_TRUE(fragment->hierarchy.bodies.empty());
  // A single copy still gets its suffix, so s becomes s0.
  EXPECT_EQ(fragment->hierarchy.sites.at(0).name, "s0");
  // Both geoms are copied, but only the named one leaves an entry in the recorder.
  EXPECT_EQ(fragment->hierarchy.geoms.size(), 2u);
  EXPECT_EQ(recorder.get(recorder.sites, "s"), (Strings{"0"}));
  EXPECT_EQ(recorder.get(recorder.geoms, "g"), (Strings{"0"}));
  EXPECT_TRUE(recorder.links.empty());
}

TEST(ReplicateCompile, PlacementForms) {
  struct Case {
    std::string xml;
    mjcf_parser::model::Angle angle;
    Strings names;
    float second_angle;  // rotation of the second copy about z
  };
  const std::string open = "<mujoco><worldbody>";
  const std::string close = "<body name='b'><geom size='1'/></body></replicate></worldbody></mujoco>";
  const Case cases[] = {
      {open + "<replicate count='1'>" + close, mjcf_parser::model::Angle::degree, {"b0"}, 0.0f},
      {open + "<replicate count='2' sep='_'>" + close, mjcf_parser::model::Angle::degree, {"b_0", "b_1"}, 0.0f},
      {open + "<replicate count='2' euler='0 0 1'>" + close, mjcf_parser::model::Angle::radian, {"b0", "b1"}, 1.0f},
  };
  for (const auto& c : cases) {
    mjcf2vsd::context::CompileOptions options;
    options.angle = c.angle;
    ReplicateRecorder recorder;
    const mjcf2vsd::context::TreeContext context{{}, options, recorder};
    const auto fragment = mjcf2vsd::compile::replicate::compile(replicate_of(c.xml), context);
    ASSERT_TRUE(fragment.has_value()) << fragment.error().message();
    Strings names;
    for (const auto& body : fragment->hierarchy.bodies) {
      names.push_back(*body.link.name);
      // None of the forms sets an offset, so the copies share one position and the comparison can
      // be exact.
      EXPECT_EQ(body.link.local_translation, Eigen::Vector3f::Zero());
    }
    EXPECT_EQ(names, c.names);
    const auto& last = fragment->hierarchy.bodies.back().link.local_rotation;
    // Looks at the last body, which is the second copy where there is one; with a single copy no
    // rotation step applies and the expected angle is 0.
    EXPECT_NEAR(2.0f * std::atan2(last.vec().norm(), last.w()), c.names.size() > 1 ? c.second_angle : 0.0f, 1e-5f);
  }
}

TEST(ReplicateCompile, EmptyReplicateAndFailingChildMerge) {
  mjcf2vsd::context::CompileOptions options;
  ReplicateRecorder recorder;
  const mjcf2vsd::context::TreeContext context{{}, options, recorder};
  model::Replicate empty;
  // Three copies of nothing succeed with an empty fragment and leave no links in the recorder.
  empty.count = 3;
  const auto nothing = mjcf2vsd::compile::replicate::compile(empty, context);
  ASSERT_TRUE(nothing.has_value());
  EXPECT_TRUE(nothing->hierarchy.bodies.empty());
  EXPECT_TRUE(recorder.links.empty());

  model::Body body;
  body.name = "b";
  model::Replicate twice;
  twice.count = 2;
  // Two children of the same name collide while the contents of the replicate are merged, so the
  // error names the plain b without any suffix.
  twice.nodes = {model::TreeNode(body), model::TreeNode(body)};
  const auto failed = mjcf2vsd::compile::replicate::compile(twice, context);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "Duplicate link name found: `b`, previous occurrence in 'root'");
  // A failed compile must also close the replicate it opened; an entry left behind would look like
  // an enclosing replicate to the next compile that uses this recorder.
  EXPECT_TRUE(recorder.open.empty());
}

}  // namespace

}  // namespace n2_replicate_test
