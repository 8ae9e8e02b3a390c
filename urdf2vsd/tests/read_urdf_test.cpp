/*
 * Checks the URDF reader from both sides: one document that must parse into the expected
 * structures and defaults, and a table of broken ones that must each give an exact error. The
 * accepted document goes through the fixture, which wraps the body in a robot named `r` and
 * records a failure if reading fails. The broken ones go straight to `read_urdf`, because there an
 * error is the expected result.
 */
#include "urdf2vsd/read_urdf.hpp"

#include <gtest/gtest.h>

#include "urdf_fixture.hpp"

namespace urdf2vsd::urdf {
namespace {

TEST(ReadUrdf, ReadsElementsWithTheFormatsDefaults) {
  const Robot robot = test::read(test::robot(R"(
    <material name="red"><color rgba="1 0 0 1"/></material>
    <link name="base">
      <inertial><origin xyz="0 0 0.1" rpy="0 0 1.5"/><mass value="2"/>
        <inertia ixx="1" ixy="0" ixz="0" iyy="2" iyz="0" izz="3"/></inertial>
      <visual name="v"><geometry><mesh filename="package://p/m.stl" scale="1 2 3"/></geometry>
        <material name="red"/></visual>
      <collision><origin xyz="1 2 3"/><geometry><box size="1 2 3"/></geometry></collision>
    </link>
    <link name="arm"/>
    <joint name="j" type="revolute"><parent link="base"/><child link="arm"/>
      <dynamics damping="0.5"/><mimic joint="k"/></joint>
    <transmission name="t"><type> transmission_interface/SimpleTransmission </type>
      <joint name="j"><hardwareInterface>hardware_interface/EffortJointInterface</hardwareInterface></joint>
      <actuator name="m"><mechanicalReduction>-2</mechanicalReduction></actuator></transmission>
    <gazebo reference="base"><material>Gazebo/Red</material></gazebo>)"));
  EXPECT_EQ(robot.name, "r");
  // Stops the test here on a wrong count, since the lines below index `links` directly. After a
  // failed read the fixture hands back a default `Robot`, so this point is reached even then.
  ASSERT_EQ(robot.links.size(), 2u);
  EXPECT_EQ(robot.links[0].inertial.mass, 2.0);
  EXPECT_EQ(robot.links[0].inertial.izz, 3.0);
  EXPECT_EQ(robot.links[0].inertial.origin.rpy.z(), 1.5);
  // `std::get` throws if the geometry was read as another shape, so this checks the shape as well
  // as the scale.
  EXPECT_EQ(std::get<Mesh>(robot.links[0].visuals[0].geometry).scale, Eigen::Vector3d(1, 2, 3));
  // The visual gives the material by name alone; its colour stands in the robot's own material
  // list, checked at the end.
  EXPECT_EQ(robot.links[0].visuals[0].material->name, "red");
  EXPECT_EQ(robot.links[0].collisions[0].origin.xyz, Eigen::Vector3d(1, 2, 3));
  EXPECT_EQ(robot.links[1].inertial.mass, 0.0);  // no inertial element
  const Joint& joint = robot.joints.at(0);
  EXPECT_EQ(joint.type, JointType::Revolute);
  EXPECT_EQ(joint.axis, Eigen::Vector3d::UnitX());  // no axis element
  EXPECT_EQ(joint.limit.effort, 0.0);               // no limit element
  EXPECT_EQ(joint.dynamics->damping, 0.5);
  // The element gives damping but no friction, so a partly filled element takes defaults attribute
  // by attribute.
  EXPECT_EQ(joint.dynamics->friction, 0.0);
  EXPECT_EQ(joint.mimic->multiplier, 1.0);
  EXPECT_FALSE(joint.calibration.has_value());
  const Transmission& t = robot.transmissions.at(0);
  // The document has a space on each side of this text, so the equality also proves that element
  // text is trimmed.
  EXPECT_EQ(t.type, "transmission_interface/SimpleTransmission");
  EXPECT_EQ(t.joints[0].hardware_interfaces[0], "hardware_interface/EffortJointInterface");
  EXPECT_EQ(t.actuators[0].mechanical_reduction, -2.0);
  EXPECT_EQ(robot.materials.at(0).color, Eigen::Vector4d(1, 0, 0, 1));
}

TEST(ReadUrdf, RefusesBrokenDocumentsNamingTheElement) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"<model/>", "unexpected root element `model`; expected <robot> of <model> at line: 1"},
      {"<robot/>", "missing attribute `name` of <robot> at line: 1"},
      {"<robot name=\"r\">\n<link/></robot>", "missing attribute `name` of <link> at line: 2"},
      {"<robot name=\"r\"><link name=\"a\"><visual><geometry/></visual></link></robot>",
       "expected one of <box>, <cylinder>, <capsule>, <sphere>, <mesh> of <geometry> at line: 1"},
      {"<robot name=\"r\"><link name=\"a\"><collision><geometry><sphere radius=\"1\"/><box size=\"1 1 1\"/>"
       "</geometry></collision></link></robot>",
       "more than one shape of <geometry> at line: 1"},
      {"<robot name=\"r\"><link name=\"a\"><collision><geometry><box size=\"1 1\"/></geometry></collision></link>"
       "</robot>",
       "expected 3 numbers in attribute `size`, got `1 1` of <box> at line: 1"},
      {"<robot name=\"r\"><joint name=\"j\" type=\"hinge\"><parent link=\"a\"/><child link=\"b\"/></joint></robot>",
       "unknown joint type `hinge` of <joint> at line: 1"},
      {"<robot name=\"r\"><joint name=\"j\" type=\"fixed\"><parent link=\"a\"/><child link=\"b\"/>"
       "<limit lower=\"x\"/></joint></robot>",
       "invalid number `x` in attribute `lower` of <limit> at line: 1"},
      {"<robot name=\"r\"><joint name=\"j\" type=\"fixed\"><parent link=\"a\"/></joint></robot>",
       "missing element <child> of <joint> at line: 1"},
  };
  for (const auto& c : cases) {
    const auto robot = read_urdf(c.text);
    // Ends the whole test at the first document that is wrongly accepted, because `error()` may be
    // called only when there is no value. The document is printed to show which case it was.
    ASSERT_FALSE(robot.has_value()) << c.text;
    EXPECT_EQ(robot.error(), c.error);
  }
}

}  // namespace
}  // namespace urdf2vsd::urdf
