// Rigid bodies entering the scene graph, its collision-ignore pairs and articulations.

#include "usd2vsd_rs/joint/rigid_bodies.hpp"

#include <gtest/gtest.h>

namespace usd2vsd_rs {
namespace {

using graph::LinkPair;
using graph::SceneGraph;
using velkora_usd_scene::PhysxArticulationApi;
using velkora_usd_scene::UsdPhysicsArticulation;
using velkora_usd_scene::UsdPhysicsBody;
using velkora_usd_scene::UsdPhysicsFilteredPairs;
using velkora_usd_scene::UsdPhysicsMass;
using Details = std::map<std::string, std::uint64_t>;

// Appears in the diagnostics only. detail() spells the same path out, so the two must change
// together.
const std::filesystem::path kSource = "/data/robot.usda";

// The default record has no mass, filter, articulation or kinematic flag: a plain body.
PendingRigidBody body(std::string_view path, UsdPhysicsBody record = {}) { return {path, std::move(record)}; }

UsdPhysicsBody filtering(std::vector<std::string> targets) {
  return UsdPhysicsBody{.filtered_pairs = UsdPhysicsFilteredPairs{std::move(targets)}};
}

// Builds the key under which a diagnostic is counted: feature, source file with prim path, then
// the reason. The tests compare whole maps, so one extra or reworded entry fails them.
std::string detail(std::string_view feature, std::string_view prim, std::string_view reason) {
  return std::string(feature) + " in /data/robot.usda#" + std::string(prim) + ", " + std::string(reason);
}

class RigidBodies : public ::testing::Test {
 protected:
  SceneGraph graph;
  diagnostic::ConverterDiagnostics diagnostics;

  // For input that must succeed. A test that expects an error calls resolve_rigid_bodies itself to
  // get at the result.
  void resolve(std::vector<PendingRigidBody> bodies) {
    auto resolved = joint::resolve_rigid_bodies(kSource, std::move(bodies), graph, diagnostics);
    ASSERT_TRUE(resolved) << resolved.error().message();
  }
};

TEST_F(RigidBodies, EnterTheGraphInSortedPathOrder) {
  resolve({body("/b"), body("/a"), body("/c")});
  // The input order is /b, /a, /c, so the sorting has to happen on the way in.
  EXPECT_EQ(graph.rigid_bodies.items(), (std::vector<std::string_view>{"/a", "/b", "/c"}));
  EXPECT_EQ(graph.bodies.size(), 3u);
  EXPECT_TRUE(diagnostics.unsupported.details.empty());
}

TEST_F(RigidBodies, ADuplicatePathIsAnError) {
  // The two equal paths have another body between them, so comparing neighbours in the input would
  // not find them.
  auto resolved = joint::resolve_rigid_bodies(kSource, {body("/a"), body("/b"), body("/a")}, graph, diagnostics);
  ASSERT_FALSE(resolved);
  EXPECT_EQ(resolved.error().message(), "duplicate rigid body path /a");
}

TEST_F(RigidBodies, FilteredPairsAreOrderedOnceAndNeverWithThemselves) {
  // Pairs are stored with the smaller path first, so /c naming /a and /a naming /c are one pair,
  // and /a naming itself gives none. The pairs keep the order in which they were added: /c before
  // /b, as in the list of /a.
  resolve({body("/c", filtering({"/a"})), body("/a", filtering({"/c", "/a", "/b"})), body("/b")});
  EXPECT_EQ(graph.get_collision_ignore_link_pairs(), (std::vector<LinkPair>{{"/a", "/c"}, {"/a", "/b"}}));
}

TEST_F(RigidBodies, OnlyAnEnabledKinematicFlagMakesAKinematicBody) {
  // A flag that is present but false counts the same as no flag.
  resolve({body("/on", {.kinematic_enabled = true}), body("/off", {.kinematic_enabled = false}), body("/unset")});
  EXPECT_EQ(graph.kinematic_bodies, (std::set<std::string_view, std::less<>>{"/on"}));
}

TEST_F(RigidBodies, DensityIsReportedAndNeverBecomesAMass) {
  // Only the density is set, with no explicit mass beside it. It is reported once, and resolving
  // still succeeds.
  resolve({body("/a", {.mass = UsdPhysicsMass{.density = 1000.0}})});
  EXPECT_EQ(diagnostics.unsupported.details,
            (Details{{detail("physics:density", "/a", "density-to-mass conversion is deferred"), 1}}));
}

TEST_F(RigidBodies, AnArticulationRootBodyRegistersItsArticulationAndReportsItsFilteredPairs) {
  // The filter belongs to the articulation and not to the body record, which is why it is reported
  // as only partly convertible.
  UsdPhysicsArticulation articulation{"/robot/base", std::nullopt, UsdPhysicsFilteredPairs{{"/robot/arm"}}};
  resolve({body("/robot/base", {.articulation = articulation})});
  // Maps the body to the path of its articulation. Both are the same prim here, but the map also
  // allows them to differ, as the /cart entry further down shows.
  EXPECT_EQ(graph.articulation_roots.at("/robot/base"), "/robot/base");
  EXPECT_EQ(graph.articulations.at("/robot/base"), articulation);
  EXPECT_EQ(diagnostics.unsupported.details,
            (Details{{detail("PhysicsFilteredPairsAPI.filteredPairs", "/robot/base",
                             "filtered pairs on an articulation-root rigid body are only converted for the root "
                             "link; filtering for descendant articulation links is unsupported"),
                      1}}));
}

TEST_F(RigidBodies, ValidationDropsPairsWithAPrimThatIsNoBodyAtTheirSmallerPath) {
  // /ground is never registered as a body. The pair is stored as /ground, /z because /ground sorts
  // first, so the report names /ground and not the body that declared the filter.
  resolve({body("/a", filtering({"/b"})), body("/b"), body("/z", filtering({"/ground"}))});
  // Has to run once all bodies are in: a pair may name a body that is registered later, as /a does
  // with /b here.
  graph.validate_collision_ignore_link_pairs(kSource, diagnostics);
  EXPECT_EQ(graph.get_collision_ignore_link_pairs(), (std::vector<LinkPair>{{"/a", "/b"}}));
  EXPECT_EQ(diagnostics.unsupported.details,
            (Details{{detail("PhysicsFilteredPairsAPI.filteredPairs", "/ground",
                             "collision- and articulation-level filtered pairs cannot be represented by VSD link "
                             "pairs"),
                      1}}));
  // A pair dropped once can be added again.
  graph.add_collision_ignore_link_pair("/z", "/ground");
  // Duplicates are ignored when pairs are added, so validation must also forget the pairs it
  // drops. Otherwise this second add would be taken for a repeat and the size would stay 1.
  EXPECT_EQ(graph.get_collision_ignore_link_pairs().size(), 2u);
}

TEST(SceneGraph, AddingAnArticulationAgainReplacesIt) {
  SceneGraph graph;
  graph.add_articulation(UsdPhysicsArticulation{"/robot", std::nullopt, std::nullopt});
  PhysxArticulationApi physx{};
  physx.enabled_self_collisions = false;
  // The same path with different content. The later record wins as a whole and does not become a
  // second entry.
  graph.add_articulation(UsdPhysicsArticulation{"/robot", physx, std::nullopt});
  ASSERT_EQ(graph.articulations.size(), 1u);
  EXPECT_EQ(graph.articulations.at("/robot").physx_articulation, physx);
}

// An empty expected value means that no articulation may be found for the link.
struct ArticulationCase {
  const char* name;
  const char* link;
  std::optional<std::string> expected;
};

class ArticulationForLink : public ::testing::TestWithParam<ArticulationCase> {
 protected:
  // Arranged so that each way of finding an articulation can be told from the others. The lambda
  // runs anew for each case, so the cases share no state.
  SceneGraph graph = [] {
    SceneGraph g;
    for (const char* path : {"/robot", "/robot/arm", "/base_articulation"})
      g.add_articulation(UsdPhysicsArticulation{path, std::nullopt, std::nullopt});
    // The articulation's path is no prefix of /cart, so only this mapping can lead there.
    g.articulation_roots["/cart"] = "/base_articulation";
    // A root naming an articulation the graph does not hold falls through to the prefixes.
    g.articulation_roots["/robot/arm/hand"] = "/missing";
    g.parent_joints["/pole"] = graph::JointEdge{.joint = "/j1", .parent = "/cart"};
    // Two steps from the mapping: /tip goes to /pole, then to /cart, and only there is an
    // articulation found.
    g.parent_joints["/tip"] = graph::JointEdge{.joint = "/j2", .parent = "/pole"};
    // An empty parent is the world, where the climb has to stop without a result.
    g.parent_joints["/hanging"] = graph::JointEdge{.joint = "/j3", .parent = std::nullopt};
    return g;
  }();
};

TEST_P(ArticulationForLink, FindsTheRootThenTheLongestPrefixThenTheParents) {
  const auto* found = graph.articulation_for_link(GetParam().link);
  // The lookup returns null when nothing fits. Turning that into an empty optional lets both
  // outcomes be compared in one line, by path.
  EXPECT_EQ(found ? std::optional(found->path) : std::nullopt, GetParam().expected);
}

// /robot/arm/hand has a mapping that leads nowhere, then two fitting prefixes, of which /robot/arm
// beats /robot. /robot2 begins with the same letters as /robot, but no slash follows them, so it
// is another prim and not a descendant.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArticulationForLink,
    ::testing::Values(ArticulationCase{"root_mapping", "/cart", "/base_articulation"},
                      ArticulationCase{"prim_itself", "/robot", "/robot"},
                      ArticulationCase{"longest_prefix", "/robot/arm/hand", "/robot/arm"},
                      ArticulationCase{"prefix", "/robot/leg", "/robot"},
                      ArticulationCase{"prefix_ends_at_a_slash", "/robot2", std::nullopt},
                      ArticulationCase{"through_parent_links", "/tip", "/base_articulation"},
                      ArticulationCase{"world_parent", "/hanging", std::nullopt},
                      ArticulationCase{"unknown_link", "/nothing", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace usd2vsd_rs
