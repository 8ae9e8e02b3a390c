// Rooting the joints: parent joints, children, actuators, and the errors of a tree that
// does not fit.

#include "usd2vsd_rs/joint/resolve_joints.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "usd2vsd_rs/joint/orient.hpp"

namespace usd2vsd_rs::joint {
namespace {

using graph::JointEdge;
using graph::JointEdgeKind;
using velkora_scene_descriptor::physics::Range;
using velkora_usd_scene::UsdPhysicsDriveApi;
using velkora_usd_scene::UsdPhysicsJoint;
using velkora_usd_scene::UsdPhysicsJointKind;
using Published = UsdPhysicsJointKind::Published;
namespace actuator = velkora_scene_descriptor::actuator;

// Used only as text in the expected messages: the joints are built in memory.
const std::filesystem::path kSource = "/data/robot.usda";
constexpr double kInf = std::numeric_limits<double>::infinity();

// An empty body means that side is attached to the world. Limits, drives, axis and frames keep
// their defaults until a test sets them.
UsdPhysicsJoint joint(std::string path, Published kind, std::optional<std::string> body0,
                      std::optional<std::string> body1) {
  UsdPhysicsJoint j;
  j.path = std::move(path);
  j.kind = {kind};
  j.body0 = std::move(body0);
  j.body1 = std::move(body1);
  return j;
}

UsdPhysicsJoint revolute(std::string path, std::optional<std::string> body0, std::optional<std::string> body1) {
  return joint(std::move(path), Published::Revolute, std::move(body0), std::move(body1));
}

// Starts from four registered bodies and no joints. Joint bodies in these tests must come from
// this set, and anything left without a joint, such as /arm in most tests, just stays unconnected.
// Graph and diagnostics are members, so a test can still inspect them after a failed call.
class JointRooting : public ::testing::Test {
 protected:
  graph::SceneGraph graph = [] {
    graph::SceneGraph g;
    for (const char* body : {"/a", "/arm", "/b", "/c"}) g.rigid_bodies.insert(body);
    return g;
  }();
  diagnostic::ConverterDiagnostics diagnostics;

  std::expected<void, velkora_usd_scene::MessageError> resolve(std::vector<UsdPhysicsJoint> joints) {
    return resolve_joints(kSource, std::move(joints), graph, diagnostics);
  }
  // Returns void because ASSERT_TRUE needs it. A failure there leaves only this helper, and the
  // test body runs on.
  void resolve_ok(std::vector<UsdPhysicsJoint> joints) {
    auto resolved = resolve(std::move(joints));
    ASSERT_TRUE(resolved) << resolved.error().message();
  }
};

// With the world as body0 and /arm as body1 the joint already points from parent to child. The
// edge is stored under the child, and the world gets no entry in children.
TEST_F(JointRooting, AJointFromTheWorldIsForwardAndHasNoParent) {
  resolve_ok({revolute("/j", std::nullopt, "/arm")});
  const JointEdge& edge = graph.parent_joints.at("/arm");
  EXPECT_EQ(edge.parent, std::nullopt);
  EXPECT_FALSE(edge.reversed);
  EXPECT_EQ(edge.axis, (std::array<float, 3>{1, 0, 0}));
  EXPECT_TRUE(graph.children.empty());
  EXPECT_TRUE(diagnostics.unsupported.details.empty());
}

TEST_F(JointRooting, AJointToTheWorldIsReversedAndTakesItsAxisThroughBody0sFrame) {
  UsdPhysicsJoint j = revolute("/j", "/arm", std::nullopt);
  // A quarter turn about z, not normalised: the x axis becomes y.
  j.local_rot0 = {2, 0, 0, 2};
  resolve_ok({j});
  const JointEdge& edge = graph.parent_joints.at("/arm");
  EXPECT_TRUE(edge.reversed);
  EXPECT_NEAR(edge.axis[0], 0, 1e-7);
  EXPECT_NEAR(edge.axis[1], 1, 1e-7);
  EXPECT_NEAR(edge.axis[2], 0, 1e-7);
}

// /b is the body1 of /j and /a is the body1 of nothing, so /a is the one candidate for the root. A
// root has no entry in parent_joints, and with a single candidate no ambiguity is reported.
TEST_F(JointRooting, TheOnlyBodyThatIsNoBody1RootsAFloatingPair) {
  resolve_ok({revolute("/j", "/a", "/b")});
  EXPECT_EQ(graph.parent_joints.at("/b").parent, "/a");
  EXPECT_FALSE(graph.parent_joints.contains("/a"));
  EXPECT_EQ(graph.children.at("/a"), std::vector<std::string_view>{"/b"});
  EXPECT_TRUE(diagnostics.unsupported.details.empty());
}

TEST_F(JointRooting, ChildrenComeInJointPathOrder) {
  // Given out of order on purpose. /j1 leads to /c and /j2 to /b, so the order by joint path is
  // /c, /b, while sorting by body path would give /b, /c.
  resolve_ok({revolute("/j2", "/a", "/b"), revolute("/j1", "/a", "/c")});
  EXPECT_EQ(graph.children.at("/a"), (std::vector<std::string_view>{"/c", "/b"}));
}

// Each of the three bodies is the body1 of some joint, so the smallest path, /a, is taken as root.
// From there /j1 reaches /b and /j3 reaches /c. /j2 then joins two bodies that are both placed
// already, which makes it the joint that is reported.
TEST_F(JointRooting, ALoopHasNoRootCandidateAndFailsAtItsSecondWayIn) {
  auto resolved =
      resolve({revolute("/j1", "/a", "/b"), revolute("/j2", "/b", "/c"), revolute("/j3", "/c", "/a")});
  ASSERT_FALSE(resolved);
  EXPECT_EQ(resolved.error().message(), "/data/robot.usda: joint /j2 forms a residual non-excluded cycle");
  // The choice of root is recorded once, and it stays recorded although the call fails later.
  EXPECT_EQ(diagnostics.unsupported.details,
            (std::map<std::string, std::uint64_t>{
                {"ambiguous floating joint root in /data/robot.usda#/a, selected deterministic minimum prim path",
                 1}}));
  // /c was reached from /a through /j3, against its direction.
  EXPECT_TRUE(graph.parent_joints.at("/c").reversed);
}

TEST_F(JointRooting, ALoopClosedByAnExcludedFixedJointIsATreeAndAWeld) {
  // Without the exclusion these joints would form the loop of the test above. The excluded joint
  // takes no part in the walk, so /a is the only body that is no body1, and the tree is /a, /b,
  // /c.
  UsdPhysicsJoint j3 = joint("/j3", Published::Fixed, "/c", "/a");
  j3.exclude_from_articulation = true;
  resolve_ok({revolute("/j1", "/a", "/b"), revolute("/j2", "/b", "/c"), j3});
  EXPECT_EQ(graph.parent_joints.at("/b").parent, "/a");
  EXPECT_EQ(graph.parent_joints.at("/c").parent, "/b");
  ASSERT_EQ(graph.welds.size(), 1u);
  const auto& anchor = std::get<velkora_scene_descriptor::constraint::WeldLinkAnchor>(graph.welds[0].weld_type);
  // The weld keeps the joint's own order: body0 is link_a and body1 is link_b.
  EXPECT_EQ(anchor.link_a, "/c");
  EXPECT_EQ(anchor.link_b, "/a");
}

// A body that no joint touches is not an ambiguous root, so nothing is reported for it.
TEST_F(JointRooting, BodiesWithoutJointsAreTheirOwnRoots) {
  resolve_ok({});
  EXPECT_TRUE(graph.parent_joints.empty());
  EXPECT_TRUE(diagnostics.unsupported.details.empty());
}

TEST_F(JointRooting, AWalkFromABodyBackToTheUnplacedWorldFails) {
  // Runs the inner steps by hand to choose the starting body. The same joint resolves as a
  // reversed edge when the walk starts at the world, as tested above. Starting at /a with nothing
  // visited, it leads back to a world that has not been placed.
  auto scan = scan_joints(kSource, {revolute("/j", "/a", std::nullopt)}, graph, diagnostics).value();
  auto adjacency = build_joint_adjacency(scan.candidates, graph.rigid_bodies);
  // Holds views, so the paths it refers to must outlive it.
  std::set<std::string_view, std::less<>> visited;
  auto oriented = orient_joint_component(kSource, "/a", scan.candidates, adjacency, visited, graph);
  ASSERT_FALSE(oriented);
  EXPECT_EQ(oriented.error().message(), "/data/robot.usda: joint /j forms a residual non-excluded cycle through world");
}

TEST_F(JointRooting, LimitsAreRadiansForRevoluteJointsAndOnlyBelow1e29) {
  UsdPhysicsJoint hinge = revolute("/j1", std::nullopt, "/a");
  // The bound of 1e29 applies after the change to radians. An upper limit of 1e30 degrees becomes
  // about 1.7e28 and is kept, while the slider's 1e30 is not converted and is dropped as
  // unlimited.
  hinge.lower_limit = -90.0;
  hinge.upper_limit = 1e30;
  UsdPhysicsJoint slider = joint("/j2", Published::Prismatic, std::nullopt, "/b");
  slider.lower_limit = -0.5;
  slider.upper_limit = 1e30;
  UsdPhysicsJoint ball = joint("/j3", Published::Spherical, std::nullopt, "/c");
  // The smaller cone angle counts for both sides: 45 and 30 give a range of -30 to 30 degrees.
  ball.cone_angle0_limit = 45.0;
  ball.cone_angle1_limit = 30.0;
  UsdPhysicsJoint free_ball = joint("/j4", Published::Spherical, std::nullopt, "/arm");
  // Neither 400 nor -5 yields a limit, so the joint stays free.
  free_ball.cone_angle0_limit = 400.0;
  free_ball.cone_angle1_limit = -5.0;
  resolve_ok({hinge, slider, ball, free_ball});
  EXPECT_EQ(graph.parent_joints.at("/a").lower_limit, -1.5707964f);
  // Written as the same float product the conversion makes, because the comparison is exact.
  EXPECT_EQ(graph.parent_joints.at("/a").upper_limit, 1e30f * 0.017453292f);
  EXPECT_EQ(graph.parent_joints.at("/b").lower_limit, -0.5f);
  EXPECT_EQ(graph.parent_joints.at("/b").upper_limit, std::nullopt);
  EXPECT_EQ(graph.parent_joints.at("/c").lower_limit, -30.0f * 0.017453292f);
  EXPECT_EQ(graph.parent_joints.at("/c").upper_limit, 30.0f * 0.017453292f);
  // A ball joint has no single axis, so the axis is zero and not the default x.
  EXPECT_EQ(graph.parent_joints.at("/c").axis, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(graph.parent_joints.at("/arm").lower_limit, std::nullopt);
  // Spherical joints have no actuator.
  EXPECT_EQ(graph.actuators.size(), 2u);
}

// One drive and the actuator expected from it. An empty drive means the joint has none, and an
// empty range means the actuator must have none. The name becomes part of the test name, so it has
// to be unique and made of letters, digits and underscores.
struct ActuatorCase {
  const char* name;
  Published kind;
  std::optional<UsdPhysicsDriveApi> drive;
  actuator::ActuatorType type;
  std::optional<Range> ctrlrange;
  std::optional<Range> forcerange;
};

// Uses WithParamInterface because JointRooting already derives from Test; TestWithParam would
// bring in a second Test base.
class TreeJointActuators : public JointRooting, public ::testing::WithParamInterface<ActuatorCase> {};

// Stiffness makes a position servo, damping alone a velocity servo, and neither a plain motor. A
// drive of type acceleration, or one whose instance does not fit the joint kind, counts as no
// drive: the joint still gets an actuator, but a bare motor.
TEST_P(TreeJointActuators, FollowTheDrive) {
  const ActuatorCase& c = GetParam();
  UsdPhysicsJoint j = joint("/j", c.kind, std::nullopt, "/a");
  // Limits are in degrees for revolute joints and in length for prismatic ones. Every case has
  // limits, so a missing control range comes from the actuator type and not from the joint.
  j.lower_limit = c.kind == Published::Revolute ? -90.0 : -0.5;
  j.upper_limit = c.kind == Published::Revolute ? 90.0 : 0.5;
  if (c.drive) j.drives = {*c.drive};
  resolve_ok({j});
  ASSERT_EQ(graph.actuators.size(), 1u);
  const actuator::Actuator& out = graph.actuators[0];
  EXPECT_EQ(out.name, "/j_actuator");
  EXPECT_EQ(out.target, actuator::ActuatorTarget(actuator::JointTarget{"/j"}));
  EXPECT_EQ(out.gear, (std::array<float, 6>{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(out.actuator_type, c.type);
  EXPECT_EQ(out.ctrlrange, c.ctrlrange);
  EXPECT_EQ(out.forcerange, c.forcerange);
}

const Range kQuarterTurns{-1.5707964f, 1.5707964f};

// Angular gains are per degree and become per radian: 100 / 0.017453292 = 5729.578 and 10 gives
// 572.9578, while the linear stiffness 2 stays 2. A position servo takes its control range from
// the joint limits. A motor takes it from the force limit, so 50 gives -50 to 50 for both ranges,
// and an infinite limit gives neither. The velocity servo gets no control range although its joint
// is limited.
INSTANTIATE_TEST_SUITE_P(
    Cases, TreeJointActuators,
    ::testing::Values(
        ActuatorCase{"position", Published::Revolute,
                     UsdPhysicsDriveApi{.instance = "angular", .damping = 10.0, .stiffness = 100.0},
                     actuator::Position{{.kp = 5729.578f, .damping_value = 572.9578f,
                                         .damping_type = actuator::DampingType::Kv, .timeconst = 0.0f}},
                     kQuarterTurns, std::nullopt},
        ActuatorCase{"velocity", Published::Revolute, UsdPhysicsDriveApi{.instance = "angular", .damping = 10.0},
                     actuator::Velocity{.kv = 572.9578f}, std::nullopt, std::nullopt},
        ActuatorCase{"motor_with_force_limit", Published::Revolute,
                     UsdPhysicsDriveApi{.instance = "angular", .max_force = 50.0}, actuator::Motor{},
                     Range{-50, 50}, Range{-50, 50}},
        ActuatorCase{"infinite_force_limit", Published::Revolute,
                     UsdPhysicsDriveApi{.instance = "angular", .max_force = kInf}, actuator::Motor{}, std::nullopt,
                     std::nullopt},
        ActuatorCase{"position_with_force_limit", Published::Prismatic,
                     UsdPhysicsDriveApi{.instance = "linear", .max_force = 50.0, .stiffness = 2.0},
                     actuator::Position{{.kp = 2.0f, .damping_value = 0.0f,
                                         .damping_type = actuator::DampingType::Kv, .timeconst = 0.0f}},
                     Range{-0.5f, 0.5f}, Range{-50, 50}},
        ActuatorCase{"prismatic_without_drive", Published::Prismatic, std::nullopt, actuator::Motor{}, std::nullopt,
                     std::nullopt},
        ActuatorCase{"acceleration_drive", Published::Revolute,
                     UsdPhysicsDriveApi{.instance = "angular", .drive_type = "acceleration", .stiffness = 100.0},
                     actuator::Motor{}, std::nullopt, std::nullopt},
        ActuatorCase{"drive_of_the_other_kind", Published::Revolute,
                     UsdPhysicsDriveApi{.instance = "linear", .stiffness = 100.0}, actuator::Motor{}, std::nullopt,
                     std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JointRooting, APositionServoOnAnUnlimitedJointHasNoControlRange) {
  UsdPhysicsJoint j = revolute("/j", std::nullopt, "/a");
  // A lower limit above the upper one means no limit at all, so there is no range to pass on to
  // the servo.
  j.lower_limit = 10.0;
  j.upper_limit = -10.0;
  j.drives = {UsdPhysicsDriveApi{.instance = "angular", .stiffness = 1.0}};
  resolve_ok({j, revolute("/k", std::nullopt, "/b")});
  // /j comes before /k both in the input and by path, so index 0 is the servo.
  EXPECT_EQ(graph.actuators[0].ctrlrange, std::nullopt);
}

}  // namespace
}  // namespace usd2vsd_rs::joint
