// The pass over the joints before the link tree is rooted: checks, reports, welds, free
// joint names, articulation roots, collision-ignore pairs and the tree's candidates.

#include "usd2vsd_rs/joint/joint_scan.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace usd2vsd_rs::joint {
namespace {

using graph::JointEdgeKind;
using graph::LinkPair;
using velkora_scene_descriptor::constraint::WeldLinkAnchor;
using velkora_usd_scene::UsdPhysicsArticulation;
using velkora_usd_scene::UsdPhysicsDriveApi;
using velkora_usd_scene::UsdPhysicsFilteredPairs;
using velkora_usd_scene::UsdPhysicsJoint;
using velkora_usd_scene::UsdPhysicsJointKind;
using velkora_usd_scene::UsdPhysicsLimitApi;
using Published = UsdPhysicsJointKind::Published;
using Details = std::map<std::string, std::uint64_t>;

const std::filesystem::path kSource = "/data/robot.usda";

UsdPhysicsJoint joint(std::string path, UsdPhysicsJointKind kind, std::optional<std::string> body0,
                      std::optional<std::string> body1) {
  UsdPhysicsJoint j;
  j.path = std::move(path);
  j.kind = kind;
  j.body0 = std::move(body0);
  j.body1 = std::move(body1);
  return j;
}

UsdPhysicsJoint revolute(std::string path, std::optional<std::string> body0, std::optional<std::string> body1) {
  return joint(std::move(path), {Published::Revolute}, std::move(body0), std::move(body1));
}

UsdPhysicsJoint excluded_fixed(std::string path, std::optional<std::string> body0, std::optional<std::string> body1) {
  UsdPhysicsJoint j = joint(std::move(path), {Published::Fixed}, std::move(body0), std::move(body1));
  j.exclude_from_articulation = true;
  return j;
}

std::string detail(std::string_view feature, std::string_view prim, std::optional<std::string_view> reason) {
  std::string text = std::string(feature) + " in /data/robot.usda#" + std::string(prim);
  return reason ? text + ", " + std::string(*reason) : text;
}

class JointScanning : public ::testing::Test {
 protected:
  graph::SceneGraph graph = [] {
    graph::SceneGraph g;
    for (const char* body : {"/a", "/b", "/c", "/base"}) g.rigid_bodies.insert(body);
    return g;
  }();
  diagnostic::ConverterDiagnostics diagnostics;

  JointScan scan(std::vector<UsdPhysicsJoint> joints) {
    auto scanned = scan_joints(kSource, std::move(joints), graph, diagnostics);
    EXPECT_TRUE(scanned) << scanned.error().message();
    return scanned ? std::move(*scanned) : JointScan{};
  }
};

TEST_F(JointScanning, KeepsTreeJointsInPathOrderAndMarksTheirBody1) {
  UsdPhysicsJoint spherical = joint("/j0", {Published::Spherical}, "/c", std::nullopt);
  JointScan result = scan({revolute("/j2", "/b", "/c"), revolute("/j1", "/a", "/b"), spherical});
  std::vector<std::string> paths;
  for (const auto& candidate : result.candidates) paths.push_back(candidate.joint.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"/j0", "/j1", "/j2"}));
  EXPECT_EQ(result.candidates[0].kind, JointEdgeKind::Spherical);
  EXPECT_EQ(result.incoming, (std::set<std::string_view, std::less<>>{"/b", "/c"}));
  EXPECT_TRUE(diagnostics.unsupported.details.empty());
}

TEST_F(JointScanning, ADisabledJointIsSkippedEvenWithAMissingTarget) {
  UsdPhysicsJoint disabled = revolute("/j", "/a", "/missing");
  disabled.joint_enabled = false;
  disabled.drives = {UsdPhysicsDriveApi{.instance = "linear"}};
  JointScan result = scan({disabled});
  EXPECT_TRUE(result.candidates.empty());
  EXPECT_TRUE(diagnostics.unsupported.details.empty());
  EXPECT_TRUE(graph.get_collision_ignore_link_pairs().empty());
}

struct FailingJoint {
  const char* name;
  UsdPhysicsJoint joint;
  const char* message;
};

class FailingJoints : public JointScanning, public ::testing::WithParamInterface<FailingJoint> {};

TEST_P(FailingJoints, EndTheScanWithTheirMessage) {
  auto scanned = scan_joints(kSource, {GetParam().joint}, graph, diagnostics);
  ASSERT_FALSE(scanned);
  EXPECT_EQ(scanned.error().message(), GetParam().message);
}

UsdPhysicsJoint excluded_revolute() {
  UsdPhysicsJoint j = revolute("/World/j", "/a", "/b");
  j.exclude_from_articulation = true;
  return j;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingJoints,
    ::testing::Values(
        FailingJoint{"body1_not_a_body", revolute("/World/j", "/a", "/World/x"),
                     "/data/robot.usda: joint /World/j target /World/x is not a collected rigid body"},
        FailingJoint{"body0_checked_first", revolute("/World/j", "/World/x", "/World/y"),
                     "/data/robot.usda: joint /World/j target /World/x is not a collected rigid body"},
        FailingJoint{"world_world", revolute("/World/j", std::nullopt, std::nullopt),
                     "/data/robot.usda: joint /World/j has world/world endpoints"},
        FailingJoint{"identical_endpoints", revolute("/World/j", "/a", "/a"),
                     "/data/robot.usda: joint /World/j has identical endpoints /a"},
        FailingJoint{"excluded_revolute", excluded_revolute(),
                     "/data/robot.usda: enabled excluded joint /World/j must be PhysicsFixedJoint, found "
                     "PhysicsRevoluteJoint"},
        FailingJoint{"excluded_unknown",
                     [] {
                       UsdPhysicsJoint j = joint("/World/j", {UsdPhysicsJointKind::Unknown{"PhysicsGearJoint"}}, "/a",
                                                 std::nullopt);
                       j.exclude_from_articulation = true;
                       return j;
                     }(),
                     "/data/robot.usda: enabled excluded joint /World/j must be PhysicsFixedJoint, found "
                     "PhysicsGearJoint"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JointScanning, AnExcludedFixedJointOfALoopBecomesAWeldFromBody0ToBody1) {
  UsdPhysicsJoint j3 = excluded_fixed("/j3", "/c", "/a");
  j3.local_pos0 = {1, 2, 3};
  j3.local_pos1 = {4, 5, 6};
  // A quarter turn about z, authored at twice its length, against a half turn about x.
  double h = std::sqrt(0.5);
  j3.local_rot0 = {2 * h, 0, 0, 2 * h};
  j3.local_rot1 = {0, 1, 0, 0};
  JointScan result = scan({revolute("/j1", "/a", "/b"), revolute("/j2", "/b", "/c"), j3});
  EXPECT_EQ(result.candidates.size(), 2u);
  ASSERT_EQ(graph.welds.size(), 1u);
  const auto& weld = graph.welds[0];
  EXPECT_EQ(weld.name, "/j3");
  EXPECT_TRUE(weld.active);
  EXPECT_EQ(weld.spring.spring.k, 2500.0f);
  EXPECT_EQ(weld.spring.spring.d, 100.0f);
  EXPECT_EQ(weld.spring.impedance, (velkora_scene_descriptor::force::Impedance{1.0f, 1.0f, 0.001f, 0.5f, 2.0f}));
  const auto& anchor = std::get<WeldLinkAnchor>(weld.weld_type);
  EXPECT_EQ(anchor.link_a, "/c");
  EXPECT_EQ(anchor.link_b, "/a");
  EXPECT_EQ(anchor.anchor, Eigen::Vector3f(4, 5, 6));
  EXPECT_EQ(anchor.torque_scale, 1.0f);
  ASSERT_TRUE(anchor.relative_pose);
  // (h, 0, 0, h) ⊗ conjugate(0, 1, 0, 0) = (0, -h, -h, 0), w first.
  std::array<float, 7> expected{1, 2, 3, 0, -0.70710677f, -0.70710677f, 0};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_NEAR((*anchor.relative_pose)[i], expected[i], 1e-7f) << i;
  // The excluded joint still keeps its bodies from colliding.
  EXPECT_EQ(graph.get_collision_ignore_link_pairs(), (std::vector<LinkPair>{{"/a", "/b"}, {"/b", "/c"}, {"/a", "/c"}}));
}

TEST_F(JointScanning, AWeldToTheWorldStartsFromBody1) {
  UsdPhysicsJoint j = excluded_fixed("/j", std::nullopt, "/b");
  j.local_pos0 = {1, 0, 0};
  j.local_pos1 = {0, 0, 2};
  scan({j});
  ASSERT_EQ(graph.welds.size(), 1u);
  const auto& anchor = std::get<WeldLinkAnchor>(graph.welds[0].weld_type);
  EXPECT_EQ(anchor.link_a, "/b");
  EXPECT_EQ(anchor.link_b, std::nullopt);
  EXPECT_EQ(anchor.anchor, Eigen::Vector3f(1, 0, 0));
  EXPECT_EQ(anchor.relative_pose, (std::array<float, 7>{0, 0, 2, 1, 0, 0, 0}));
}

TEST_F(JointScanning, CollisionsAreIgnoredUnlessTheJointEnablesThem) {
  UsdPhysicsJoint enabled = joint("/j2", {Published::Fixed}, "/c", "/b");
  enabled.collision_enabled = true;
  UsdPhysicsJoint disabled = joint("/j3", {Published::Fixed}, "/c", "/a");
  disabled.collision_enabled = false;
  scan({joint("/j1", {Published::Fixed}, "/b", "/a"), enabled, disabled, revolute("/j4", std::nullopt, "/base")});
  EXPECT_EQ(graph.get_collision_ignore_link_pairs(), (std::vector<LinkPair>{{"/a", "/b"}, {"/a", "/c"}}));
}

TEST_F(JointScanning, TheLaterFreeJointNamesItsBodyAndNoneJoinsTheTree) {
  JointScan result = scan({joint("/j_b", {Published::Free}, std::nullopt, "/base"),
                           joint("/j_a", {Published::Free}, std::nullopt, "/base"),
                           joint("/j_both", {Published::Free}, "/a", "/b"),
                           joint("/j_single", {Published::Free}, "/c", std::nullopt)});
  EXPECT_TRUE(result.candidates.empty());
  EXPECT_EQ(graph.free_joint_names, (std::map<std::string_view, std::string, std::less<>>{
                                        {"/base", "/j_b"}, {"/b", "/j_both"}, {"/c", "/j_single"}}));
}

TEST_F(JointScanning, DistanceAndUnknownJointsAreReportedButStillIgnoreCollisions) {
  JointScan result = scan({joint("/d", {Published::Distance}, "/a", "/b"),
                           joint("/g", {UsdPhysicsJointKind::Unknown{"PhysicsGearJoint"}}, "/c", std::nullopt)});
  EXPECT_TRUE(result.candidates.empty());
  EXPECT_EQ(graph.get_collision_ignore_link_pairs(), (std::vector<LinkPair>{{"/a", "/b"}}));
  EXPECT_EQ(diagnostics.unsupported.details,
            (Details{{detail("PhysicsDistanceJoint", "/d", "unsupported physics joint ignored"), 1},
                     {detail("PhysicsGearJoint", "/g", "unsupported physics joint ignored"), 1}}));
}

TEST_F(JointScanning, ReportsDrivesItCannotConvertAndEveryLimitInstance) {
  UsdPhysicsJoint slider = joint("/p", {Published::Prismatic}, "/a", "/b");
  slider.drives = {UsdPhysicsDriveApi{.instance = "angular", .drive_type = "force", .stiffness = 100.0},
                   UsdPhysicsDriveApi{.instance = "linear", .stiffness = 10.0}};
  slider.limits = {UsdPhysicsLimitApi{.instance = "transX", .low = -1.0, .high = std::nullopt}};
  UsdPhysicsJoint accelerating = revolute("/r1", "/b", "/c");
  accelerating.drives = {UsdPhysicsDriveApi{.instance = "angular", .drive_type = "acceleration",
                                            .target_position = 0.5, .stiffness = 10.0}};
  UsdPhysicsJoint targeted = revolute("/r2", "/c", "/base");
  targeted.drives = {UsdPhysicsDriveApi{.instance = "angular", .drive_type = "force", .target_position = 0.5,
                                        .target_velocity = 2.0, .damping = 0.0, .stiffness = 10.0}};
  scan({slider, accelerating, targeted});
  EXPECT_EQ(diagnostics.unsupported.details,
            (Details{
                {detail("PhysicsDriveAPI:angular", "/p", "drive instance is not converted for this joint kind"), 1},
                {detail("drive:angular:physics:type", "/p", std::nullopt), 1},
                {detail("drive:angular:physics:stiffness", "/p", std::nullopt), 1},
                {detail("PhysicsLimitAPI:transX", "/p", "multiple-apply joint limits are not converted"), 1},
                {detail("limit:transX:physics:low", "/p", std::nullopt), 1},
                {detail("drive:angular:physics:type", "/r1", "only force DriveAPI semantics are converted"), 1},
                // Zero damping leaves the velocity target unreported.
                {detail("drive:angular:physics:targetPosition", "/r2",
                        "non-zero initial drive targets are not represented by VSD actuators"),
                 1},
            }));
}

TEST_F(JointScanning, ArticulationRootsOnJointsMapTheirOneBodyOrAreReported) {
  UsdPhysicsJoint anchored = revolute("/anchor", std::nullopt, "/base");
  anchored.articulation = UsdPhysicsArticulation{"/anchor", std::nullopt, UsdPhysicsFilteredPairs{{"/a"}}};
  UsdPhysicsJoint between = revolute("/between", "/a", "/b");
  between.articulation = UsdPhysicsArticulation{"/between", std::nullopt, std::nullopt};
  scan({anchored, between});
  EXPECT_EQ(graph.articulation_roots, (std::map<std::string_view, std::string, std::less<>>{{"/base", "/anchor"}}));
  EXPECT_EQ(graph.articulations.size(), 2u);
  EXPECT_TRUE(graph.articulations.contains("/between"));
  EXPECT_EQ(diagnostics.unsupported.details,
            (Details{{detail("PhysicsFilteredPairsAPI.filteredPairs", "/anchor",
                             "articulation-level filtered pairs cannot be represented by VSD link pairs"),
                      1},
                     {detail("PhysicsArticulationRootAPI", "/between",
                             "joint articulation root must connect exactly one body to world"),
                      1}}));
}

}  // namespace
}  // namespace usd2vsd_rs::joint
