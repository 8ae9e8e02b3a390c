/*
 * Checks how URDF joints and transmissions are lowered to scene actuators by `lower_actuators`,
 * which takes the joints, the transmissions and the set of joint names present in the compiled
 * tree. Small builders make the inputs directly, so no XML is parsed. The tests cover default
 * motors, actuators taken from transmissions, transmissions that yield a warning instead of an
 * actuator, and inconsistent input that fails the whole call. Warnings and errors are compared as
 * full text, and warnings also in order.
 */
#include "urdf2vsd/convert/transmission.hpp"

#include <gtest/gtest.h>

#include "urdf_fixture.hpp"

namespace urdf2vsd::convert::transmission {
namespace {

namespace vsd = velkora_scene_descriptor;

// With `mimic` set, the joint follows `leader`, a name that no joint in these tests has; being a
// follower is what counts here, not whom it follows.
urdf::Joint joint(const std::string& name, urdf::JointType type, bool mimic = false) {
  urdf::Joint j;
  j.name = name;
  j.type = type;
  if (mimic) j.mimic = urdf::Mimic{"leader", 1.0, 0.0};
  return j;
}

// Builds a transmission with one joint and one actuator, the shape lowering accepts. Passing
// `std::nullopt` as `reduction` stands for a missing mechanicalReduction, which differs from the
// default of 1.
urdf::Transmission simple(const std::string& name, const std::string& joint_name, const std::string& actuator,
                          std::vector<std::string> joint_interfaces = {},
                          std::vector<std::string> actuator_interfaces = {}, std::optional<double> reduction = 1.0) {
  return urdf::Transmission{name,
                            "transmission_interface/SimpleTransmission",
                            {{joint_name, std::move(joint_interfaces)}},
                            {{actuator, std::move(actuator_interfaces), reduction}}};
}

using urdf::JointType;

// Keeps the output order, so comparing the result also checks the order of the actuators. Each
// actuator must have a name, as it is dereferenced unchecked.
std::vector<std::string> names(const LoweredActuators& out) {
  std::vector<std::string> list;
  for (const auto& a : out.actuators) list.push_back(*a.name);
  return list;
}

// Of the seven joints, `a`, `c` and `f` get a motor. `d` is spherical and `e` is a mimic follower,
// so both are passed over although they are in the tree. `g` is an ordinary revolute joint left
// out because it is not in the set; `b` is fixed and also not in the set.
TEST(LowerActuators, DefaultMotorsForSingleDofJointsOfTheTree) {
  const std::vector<urdf::Joint> joints = {joint("a", JointType::Revolute),  joint("b", JointType::Fixed),
                                           joint("c", JointType::Prismatic), joint("d", JointType::Spherical),
                                           joint("e", JointType::Continuous, true), joint("f", JointType::Continuous),
                                           joint("g", JointType::Revolute)};
  const auto out = lower_actuators(joints, {}, {"a", "c", "d", "e", "f"});
  ASSERT_TRUE(out.has_value()) << out.error();
  EXPECT_EQ(names(*out), (std::vector<std::string>{"a_motor", "c_motor", "f_motor"}));
  // A default motor drives its joint one to one: gear 1 in the first of the six entries, zero in
  // the rest.
  EXPECT_EQ(out->actuators[0].gear, (std::array<float, 6>{1, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(std::holds_alternative<vsd::actuator::Motor>(out->actuators[0].actuator_type));
  EXPECT_EQ(std::get<vsd::actuator::JointTarget>(out->actuators[0].target).value, "a");
  // With an empty set no joint counts as part of the tree, so even the revolute ones get no motor.
  EXPECT_TRUE(lower_actuators(joints, {}, {})->actuators.empty());
}

TEST(LowerActuators, TransmissionActuatorsInterfacesAndNames) {
  const std::vector<urdf::Joint> joints = {joint("a", JointType::Revolute), joint("b", JointType::Revolute),
                                           joint("c", JointType::Revolute)};
  // `ta` declares different interfaces on its joint and its actuator, and the joint's wins, giving
  // a position actuator. `tc` has none on the joint, so the first of the actuator's two is used.
  // Joint `b` has no transmission and falls back to a default motor.
  const auto out = lower_actuators(
      joints,
      {simple("ta", "a", "b_motor", {"hardware_interface/PositionJointInterface"},
              {"hardware_interface/EffortJointInterface"}, -2.0),
       simple("tc", "c", "servo", {}, {"VelocityJointInterface", "x"})},
      {"a", "b", "c"});
  ASSERT_TRUE(out.has_value()) << out.error();
  // Actuators from transmissions come first, then the default motors. The default name for joint
  // `b` would be `b_motor`, but `ta` already uses it, so the default one gets the suffix `_2`.
  EXPECT_EQ(names(*out), (std::vector<std::string>{"b_motor", "servo", "b_motor_2"}));
  const auto& position = std::get<vsd::actuator::Position>(out->actuators[0].actuator_type);
  EXPECT_EQ(position.param.kp, 1.0f);
  // The signed reduction becomes the gear, so -2 keeps its direction.
  EXPECT_EQ(out->actuators[0].gear[0], -2.0f);
  EXPECT_EQ(std::get<vsd::actuator::Velocity>(out->actuators[1].actuator_type).kv, 1.0f);
  // The description that opens each warning lists the joint's interfaces before the actuator's.
  const std::string ta =
      "URDF transmission `ta` (type `transmission_interface/SimpleTransmission`, joints: [a], actuators: [b_motor], "
      "interfaces: [hardware_interface/PositionJointInterface, hardware_interface/EffortJointInterface])";
  const std::string tc =
      "URDF transmission `tc` (type `transmission_interface/SimpleTransmission`, joints: [c], actuators: [servo], "
      "interfaces: [VelocityJointInterface, x])";
  EXPECT_EQ(out->warnings,
            (std::vector<std::string>{
                ta + ": joint `a` first hardwareInterface `hardware_interface/PositionJointInterface` conflicts with "
                     "actuator `b_motor` first hardwareInterface `hardware_interface/EffortJointInterface`; "
                     "joint-side declaration takes precedence",
                tc + ": actuator `servo` declares multiple hardwareInterface entries [`VelocityJointInterface`, `x`]; "
                     "first entry `VelocityJointInterface` is used",
                tc + ": joint `c` declares no hardwareInterface; actuator `servo` first hardwareInterface "
                     "`VelocityJointInterface` is used only for ROS 1 legacy compatibility"}));
}

TEST(LowerActuators, TransmissionsThatMakeNoActuatorWarn) {
  const std::vector<urdf::Joint> joints = {joint("a", JointType::Revolute), joint("f", JointType::Fixed),
                                           joint("s", JointType::Spherical), joint("m", JointType::Revolute, true),
                                           joint("u", JointType::Revolute)};
  // The type must match in full: without the `transmission_interface/` prefix it counts as
  // unsupported.
  urdf::Transmission unsupported = simple("tu", "u", "mu");
  unsupported.type = "SimpleTransmission";
  // `f` is missing from the set, yet `tf` gives a warning about its fixed type and not the error
  // for a joint absent from the hierarchy.
  const auto out = lower_actuators(
      joints, {simple("t1", "a", "m1"), simple("tf", "f", "mf"), simple("t2", "a", "m2", {"i"}), simple("ts", "s", "ms"),
               simple("tm", "m", "mm"), unsupported},
      {"a", "s", "m", "u"});
  ASSERT_TRUE(out.has_value()) << out.error();
  // `a` and `u` are what prove this: both are revolute and in the tree, so without their
  // transmissions they would get `a_motor` and `u_motor`.
  EXPECT_TRUE(out->actuators.empty());  // referenced joints get no default motor either
  // Fits transmissions without interfaces, hence the fixed `interfaces: []`. The ambiguous and
  // unsupported cases are worded differently and are spelled out below.
  const auto context = [](const std::string& t, const std::string& j, const std::string& m) {
    return "URDF transmission `" + t + "` (type `transmission_interface/SimpleTransmission`, joints: [" + j +
           "], actuators: [" + m + "], interfaces: [])";
  };
  // `t1` and `t2` share one warning, placed where `t1` stands, so it precedes the one for `tf`
  // although `t2` comes after `tf` in the input.
  EXPECT_EQ(out->warnings,
            (std::vector<std::string>{
                "URDF SimpleTransmissions [`t1` (type `transmission_interface/SimpleTransmission`, actuator `m1`, "
                "interfaces []), `t2` (type `transmission_interface/SimpleTransmission`, actuator `m2`, interfaces "
                "[i])] all target joint `a`; the target is ambiguous, so no actuator was generated",
                context("tf", "f", "mf") + " targets Fixed joint `f`, which has zero DoF; no actuator was generated",
                context("ts", "s", "ms") +
                    " targets Spherical multi-DoF joint `s`; an explicit axis or gear mapping is required, so no "
                    "actuator was generated",
                context("tm", "m", "mm") + " targets mimic follower joint `m`; no actuator was generated",
                "URDF transmission `tu` has unsupported type `SimpleTransmission` (joints: [u], actuators: [mu], "
                "interfaces: []); no actuator was generated"}));
}

// Names are not trimmed for lookup: ` j1` is unknown although `j1` exists, while a transmission
// name of one space counts as empty. Two transmissions naming the same actuator are an error,
// unlike a default motor's clash, which is settled with a suffix. The reduction 1e-50 is non-zero
// as a double but becomes 0 as a float, the type of the gear, so it is refused like 0.
TEST(LowerActuators, InconsistentTransmissionsAreErrors) {
  const std::vector<urdf::Joint> joints = {joint("j1", JointType::Revolute), joint("j2", JointType::Revolute)};
  urdf::Transmission two_joints = simple("t", "j1", "m");
  two_joints.joints.push_back({"j2", {}});
  const std::string ctx = "URDF transmission `t` (type `transmission_interface/SimpleTransmission`, joints: [j1], "
                          "actuators: [m], interfaces: [])";
  const struct {
    std::vector<urdf::Joint> joints;
    std::vector<urdf::Transmission> transmissions;
    std::string error;
    // Cases that give no set use this one, which holds both joints. It stands last so that they
    // can leave it out; the absent-joint case passes `other` instead.
    std::set<std::string> compiled = {"j1", "j2"};
  } cases[] = {
      {{joint("j", JointType::Fixed), joint("j", JointType::Fixed)}, {}, "URDF joint name `j` is duplicated at line: 1"},
      {joints, {simple(" ", "j1", "m")},
       "URDF transmission `<empty>` (type `transmission_interface/SimpleTransmission`, joints: [j1], actuators: [m], "
       "interfaces: []) is missing a non-empty transmission name at line: 1"},
      {joints, {simple("t", " j1", "m")},
       "URDF transmission `t` (type `transmission_interface/SimpleTransmission`, joints: [ j1], actuators: [m], "
       "interfaces: []) has unknown joint reference ` j1` at line: 1"},
      {joints, {simple("t", "j1", "")},
       "URDF transmission `t` (type `transmission_interface/SimpleTransmission`, joints: [j1], actuators: [<empty>], "
       "interfaces: []) contains an actuator with an empty name at line: 1"},
      {joints, {two_joints},
       "URDF transmission `t` (type `transmission_interface/SimpleTransmission`, joints: [j1, j2], actuators: [m], "
       "interfaces: []) expected exactly 1 joint and 1 actuator, found 2 joints and 1 actuators at line: 1"},
      {joints, {simple("t", "j1", "m", {}, {}, std::nullopt)}, ctx + " actuator `m` is missing mechanicalReduction at line: 1"},
      {joints, {simple("t", "j1", "m", {}, {}, 0.0)},
       ctx + " actuator `m` has invalid mechanicalReduction `0`; reduction must be finite and non-zero at simulation "
             "precision at line: 1"},
      {joints, {simple("t", "j1", "m", {}, {}, 1e-50)},
       ctx + " actuator `m` has invalid mechanicalReduction `0." + std::string(49, '0') +
           "1`; reduction must be finite and non-zero at simulation precision at line: 1"},
      {{joint("j1", JointType::Revolute)},
       {simple("t", "j1", "m")},
       ctx + " targets joint `j1` which is absent from the compiled hierarchy at line: 1",
       {"other"}},
      {joints, {simple("t", "j1", "m"), simple("u", "j2", "m")},
       "URDF actuator name `m` is duplicated in emitted transmissions: first source " + ctx +
           "; current source URDF transmission `u` (type `transmission_interface/SimpleTransmission`, joints: [j2], "
           "actuators: [m], interfaces: []) at line: 1"},
  };
  for (const auto& c : cases) {
    const auto out = lower_actuators(c.joints, c.transmissions, c.compiled);
    // Stops before `error()` is called on a result that holds a value; the expected message is
    // printed to identify the case.
    ASSERT_FALSE(out.has_value()) << c.error;
    EXPECT_EQ(out.error(), c.error);
  }
}

}  // namespace
}  // namespace urdf2vsd::convert::transmission
