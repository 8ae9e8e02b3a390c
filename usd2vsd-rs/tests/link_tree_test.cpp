// Prim poses and link trees built from the rooted joints, on the text fixture and on its
// binary twin.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <numbers>
#include <unistd.h>

#include "usd2vsd_rs/convert/pending_schemas.hpp"
#include "usd2vsd_rs/joint/build_link.hpp"
#include "usd2vsd_rs/joint/resolve_joints.hpp"
#include "usd2vsd_rs/joint/rigid_bodies.hpp"
#include "usd2vsd_rs/util/prim_pose.hpp"

namespace usd2vsd_rs {
namespace link_tree_test {
namespace {

namespace fs = std::filesystem;
using velkora_scene_descriptor::multibody::joint::JointType;
using velkora_scene_descriptor::multibody::link::Link;
using velkora_scene_descriptor::physics::Range;
using velkora_usd_scene::UsdStage;

// Without the environment variable the path is relative, so the tests then have to run from a
// directory that contains testdata.
fs::path fixture(const std::string& name) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return fs::path(root ? root : "testdata") / "usd" / "scene" / name;
}

// Bounds the length of the difference vector, not each component. The vectors are transposed only
// so that a failure prints them on one line.
void expect_near(const Eigen::Vector3f& actual, const Eigen::Vector3f& expected) {
  EXPECT_LT((actual - expected).norm(), 1e-6f) << actual.transpose() << " vs " << expected.transpose();
}

// The members are initialised in the order they are declared, so source has to stay above stage,
// which opens it.
class LinkTrees : public ::testing::TestWithParam<const char*> {
 protected:
  fs::path source = fixture(GetParam());
  UsdStage stage = UsdStage::open(source).value();
  graph::SceneGraph graph;
  diagnostic::ConverterDiagnostics diagnostics;

  // Bodies are resolved before joints, and both steps write into the same graph, so the joint step
  // sees the bodies already recorded. Each step takes its own member out of pending, which keeps
  // the second move valid after the first. A fatal failure here makes googletest skip the test
  // body.
  void SetUp() override {
    auto pending = collect_pending_schemas(stage, source, diagnostics).value();
    ASSERT_TRUE(joint::resolve_rigid_bodies(source, std::move(pending.bodies), graph, diagnostics));
    auto resolved = joint::resolve_joints(source, std::move(pending.joints), graph, diagnostics);
    ASSERT_TRUE(resolved) << resolved.error().message();
  }

  // Uses EXPECT because the fatal ASSERT macros can only be used in functions that return void. On
  // failure the caller gets a default pose and continues, with the error already reported.
  util::PrimPose relative(const std::string& path, std::optional<std::string> parent) {
    auto pose = util::relative_transform(stage, path, parent);
    EXPECT_TRUE(pose) << pose.error().message();
    return pose ? *pose : util::PrimPose{};
  }
};

TEST_P(LinkTrees, RelativePosesAreInTheParentsUnscaledFrame) {
  util::PrimPose turned = relative("/C", "/P");
  expect_near(turned.translation, {1, 0, 0});
  // isApprox compares quaternion coefficients, so the sign matters too: the negated quaternion
  // describes the same turn of -90 degrees about Z but would fail here.
  EXPECT_TRUE(turned.rotation.isApprox(
      Eigen::Quaternionf(Eigen::AngleAxisf(-std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitZ())), 1e-6f));
  util::PrimPose scaled = relative("/Scaled/Child", "/Scaled");
  expect_near(scaled.translation, {2, 0, 0});
  expect_near(scaled.scale, {2, 2, 2});
  // With no parent the pose is relative to the world. A rotation cannot express a reflection, so
  // the mirroring shows up as a negative scale on x.
  expect_near(relative("/Mirror", std::nullopt).scale, {-1, 1, 1});
  EXPECT_EQ(util::world_transform(stage, "/Sheared").error().message(),
            "failed to decompose world transform for /Sheared: cannot decompose sheared USD transform");
  // The message names the parent, /Sheared, and not the requested /C: the relative pose needs both
  // world transforms, and it is the parent's that cannot be split into translation, rotation and
  // scale.
  EXPECT_EQ(util::relative_transform(stage, "/C", "/Sheared").error().message(),
            "failed to decompose world transform for /Sheared: cannot decompose sheared USD transform");
}

// Follows one chain of three links, base to arm to hand. Each size is asserted before the element
// is indexed, so a missing child or joint ends the test instead of reading past the end.
TEST_P(LinkTrees, AFloatingBaseCarriesItsJointedChildrenAtTheirOrigins) {
  auto built = joint::build_link(stage, graph, "/Robot/base");
  ASSERT_TRUE(built) << built.error().message();
  const Link& base = *built;
  EXPECT_EQ(base.name, "/Robot/base");
  expect_near(base.local_translation, {0, 0, 1});
  EXPECT_EQ(base.inertial.mass, 2.0f);
  // A floating base lists no joint of its own. Its freedom is recorded on the root body, as the
  // root body test below shows, and not in the link.
  EXPECT_TRUE(base.joints.empty());
  ASSERT_EQ(base.children.size(), 1u);

  const Link& arm = base.children[0];
  EXPECT_EQ(arm.name, "/Robot/arm");
  expect_near(arm.local_translation, {1, 0, 0});
  ASSERT_EQ(arm.joints.size(), 1u);
  EXPECT_EQ(arm.joints[0].name, "/Robot/j");
  EXPECT_EQ(arm.joints[0].type_, JointType::Revolute);
  expect_near(arm.joints[0].axis, {0, 0, 1});
  // The limits are in radians: 1.5707964 is a quarter turn, so the range is 90 degrees to either
  // side.
  EXPECT_EQ(arm.joints[0].pos_limit, (Range{-1.5707964f, 1.5707964f}));
  // The joint frame's offset on the arm does not move the joint off the link's origin.
  EXPECT_EQ(arm.joints[0].pos, Eigen::Vector3f::Zero());
  ASSERT_EQ(arm.children.size(), 1u);

  const Link& hand = arm.children[0];
  ASSERT_EQ(hand.joints.size(), 1u);
  // A joint without a name is still kept. Only its name is absent.
  EXPECT_EQ(hand.joints[0].name, std::nullopt);
  EXPECT_EQ(hand.joints[0].type_, JointType::Ball);
  // A ball joint turns about every direction, so no single axis applies and the field stays zero.
  EXPECT_EQ(hand.joints[0].axis, Eigen::Vector3f::Zero());
  // Thirty degrees in radians, about 0.5236. It is worked out in float arithmetic because the
  // range below is compared exactly, and a double result rounded afterwards could differ in the
  // last bit.
  float half = 30.0f * 0.017453292f;
  EXPECT_EQ(hand.joints[0].pos_limit, (Range{-half, half}));
  EXPECT_TRUE(hand.children.empty());
}

// A fixed link contributes only its place: the offset of 5 along x is carried by the link's
// translation, and no joint is created to hold it there.
TEST_P(LinkTrees, ALinkFixedToTheWorldHasNoJoint) {
  auto table = joint::build_link(stage, graph, "/Table");
  ASSERT_TRUE(table) << table.error().message();
  EXPECT_TRUE(table->joints.empty());
  expect_near(table->local_translation, {5, 0, 0});
}

// A pose that cannot be split fails the whole build with the pose's own message; no link with a
// default pose is returned in its place.
TEST_P(LinkTrees, ALinkWhosePoseDoesNotDecomposeFails) {
  auto sheared = joint::build_link(stage, graph, "/ShearedBody");
  ASSERT_FALSE(sheared);
  EXPECT_EQ(sheared.error().message(),
            "failed to decompose world transform for /ShearedBody: cannot decompose sheared USD transform");
}

TEST_P(LinkTrees, TheNearestRigidAncestorIsThePathOrItsClosestBodyAncestor) {
  EXPECT_EQ(util::nearest_rigid_ancestor("/Robot/base/visual/mesh", graph.rigid_bodies), "/Robot/base");
  EXPECT_EQ(util::nearest_rigid_ancestor("/Robot/base", graph.rigid_bodies), "/Robot/base");
  // The match works on whole path components. "/Robot/basement" begins with the text "/Robot/base"
  // but is not below it, so a plain prefix test would give the wrong answer here.
  EXPECT_EQ(util::nearest_rigid_ancestor("/Robot/basement", graph.rigid_bodies), std::nullopt);
  EXPECT_EQ(util::nearest_rigid_ancestor("/Other", graph.rigid_bodies), std::nullopt);
  // The search for an ancestor has to end at the root path, which has nothing above it.
  EXPECT_EQ(util::nearest_rigid_ancestor("/", graph.rigid_bodies), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(BothForms, LinkTrees, ::testing::Values("link_tree.usda", "link_tree.usdc"),
                         [](const auto& info) {
                           // The file names contain a dot, which googletest does not allow in
                           // parameter names, so the extension is turned into a plain word.
                           return std::string(std::string_view(info.param).ends_with(".usda") ? "text" : "crate");
                         });

// The sheared body is one root among several, and others in the same graph build without trouble,
// but a single failure fails the call and no partial list comes back. Although it follows the
// instantiation, this test still runs for both forms, because googletest combines the two when it
// starts.
TEST_P(LinkTrees, AnUndecomposableRootEndsTheBodies) {
  auto bodies = joint::build_root_bodies(stage, graph);
  ASSERT_FALSE(bodies);
  EXPECT_EQ(bodies.error().message(),
            "failed to decompose world transform for /ShearedBody: cannot decompose sheared USD transform");
}

// Roots in path order: free bodies float on an unnamed free joint unless a free joint prim
// names them; a joint to the world or a kinematic flag fixes them.
TEST(RootBodies, FloatUnlessJointedToTheWorldOrKinematic) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  fs::path folder = fs::temp_directory_path() / ("usd2vsd_rs_root_bodies_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::path file = folder / "roots.usda";
  // Writes one rigid body prim. The extra text goes between the braces unchanged, so it has to
  // bring its own indentation and final newline.
  auto body = [](const char* name, const char* extra = "") {
    return std::string("def Xform \"") + name + "\" (\n    prepend apiSchemas = [\"PhysicsRigidBodyAPI\"]\n)\n{\n" +
           extra + "}\n";
  };
  // The stream is a temporary that is destroyed at the end of this statement, which flushes and
  // closes the file before the stage opens it. "b" is written before "a" so that the result shows
  // sorting by path and not file order. A joint that names only one body attaches it to the world,
  // whichever side is named: mount uses body1 and hinge uses body0.
  std::ofstream(file) << "#usda 1.0\n" + body("b") + body("a") +
                             body("kinematic", "    bool physics:kinematicEnabled = 1\n") + body("table") +
                             body("hinged") + body("arm") + body("robot") +
                             "def PhysicsFixedJoint \"mount\"\n{\n    rel physics:body1 = </table>\n}\n"
                             "def PhysicsRevoluteJoint \"hinge\"\n{\n    rel physics:body0 = </hinged>\n}\n"
                             "def PhysicsRevoluteJoint \"elbow\"\n{\n    rel physics:body0 = </b>\n"
                             "    rel physics:body1 = </arm>\n}\n"
                             "def PhysicsJoint \"root_joint\"\n{\n    rel physics:body1 = </robot>\n}\n";
  UsdStage stage = UsdStage::open(file).value();
  graph::SceneGraph graph;
  diagnostic::ConverterDiagnostics diagnostics;
  auto pending = collect_pending_schemas(stage, file, diagnostics).value();
  ASSERT_TRUE(joint::resolve_rigid_bodies(file, std::move(pending.bodies), graph, diagnostics));
  ASSERT_TRUE(joint::resolve_joints(file, std::move(pending.joints), graph, diagnostics));
  auto bodies = joint::build_root_bodies(stage, graph);
  // The folder goes only after the bodies are built, so the stage can still read its file until
  // then, and before the assertion, which would return early and leave the folder behind.
  fs::remove_all(folder);
  ASSERT_TRUE(bodies) << bodies.error().message();

  // A flat summary of one root. The defaulted equality lets the whole list, its order included, be
  // compared in one step.
  struct Root {
    std::string name;
    bool floating;
    std::optional<std::string> free_name;
    std::size_t joints;
    bool operator==(const Root&) const = default;
  };
  std::vector<Root> roots;
  for (const auto& b : *bodies) {
    // Holds for the kinematic body as well: it becomes a fixed root, not a mocap one.
    EXPECT_FALSE(b.mocap);
    if (b.free) {
      EXPECT_EQ(b.free->friction_loss, 0.0f);
      EXPECT_EQ(b.free->armature, 0.0f);
    }
    roots.push_back({*b.link.name, b.free.has_value(), b.free ? b.free->name : std::nullopt, b.link.joints.size()});
  }
  // /arm hangs under /b; the revolute joint to the world stays on /hinged.
  EXPECT_EQ(roots, (std::vector<Root>{{"/a", true, std::nullopt, 0},
                                      {"/b", true, std::nullopt, 0},
                                      {"/hinged", false, std::nullopt, 1},
                                      {"/kinematic", false, std::nullopt, 0},
                                      {"/robot", true, "/root_joint", 0},
                                      {"/table", false, std::nullopt, 0}}));
  // Index 1 is /b, the second root in path order. Its one child came through the elbow joint.
  EXPECT_EQ((*bodies)[1].link.children.size(), 1u);
}

// With one level per link, a builder that called itself for each child would need ten thousand
// nested stack frames.
TEST(LinkChains, ATenThousandLinkChainBuildsWithoutRecursion) {
  fs::path folder = fs::temp_directory_path() / ("usd2vsd_rs_link_chain_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::path file = folder / "chain.usda";
  // The graph views the paths it is given: they are kept here, where they do not move.
  std::deque<std::string> paths;
  graph::SceneGraph graph;
  {
    std::ofstream out(file);
    out << "#usda 1.0\ndef Xform \"W\"\n{\n";
    constexpr int kLinks = 10000;
    for (int i = 0; i < kLinks; ++i) {
      const std::string& path = paths.emplace_back("/W/b" + std::to_string(i));
      out << "    def Xform \"b" << i << "\"\n    {\n    }\n";
      // The graph is filled by hand and not by the resolving steps, which is why the prims written
      // to the file carry no physics schemas. The stage supplies only their poses.
      graph.rigid_bodies.insert(path);
      graph.bodies[path] = {};
      if (i > 0) {
        // The current path has already been appended, so the previous link is second from the end:
        // at i = 1 there are two paths and this picks index 0. The first link gets no parent and
        // becomes the root.
        std::string_view parent = paths[paths.size() - 2];
        graph.parent_joints[path] = graph::JointEdge{.joint = path + "_j", .parent = parent};
        graph.children[parent].push_back(path);
      }
    }
    out << "}\n";
  }
  // An articulation rooted at the first link, its self collisions off: every link's
  // articulation is found through its parents.
  velkora_usd_scene::PhysxArticulationApi physx{};
  // An explicit false is needed here, as an absent value would not disable anything.
  physx.enabled_self_collisions = false;
  graph.add_articulation(velkora_usd_scene::UsdPhysicsArticulation{"/W/b0", physx, std::nullopt});
  graph.articulation_roots["/W/b0"] = "/W/b0";
  UsdStage stage = UsdStage::open(file).value();
  auto chain = joint::build_link(stage, graph, "/W/b0");
  fs::remove_all(folder);
  ASSERT_TRUE(chain) << chain.error().message();
  std::size_t depth = 0;
  std::size_t self_collision_flags = 0;
  // Follows the first child down until a link has none, counting links and flags in a loop so that
  // the check does not recurse either.
  for (const Link* link = &*chain; link; link = link->children.empty() ? nullptr : &link->children[0]) {
    ++depth;
    self_collision_flags += link->disable_self_collision;
  }
  EXPECT_EQ(depth, 10000u);
  EXPECT_TRUE(chain->disable_self_collision);
  // One flag in total, together with the check on the first link above, shows that none of the
  // 9999 links below it has the flag set.
  EXPECT_EQ(self_collision_flags, 1u);
}

}  // namespace
}  // namespace link_tree_test
}  // namespace usd2vsd_rs
