// Link attributes and inertia taken from a body's schema data.

#include <gtest/gtest.h>

#include <limits>

#include "usd2vsd_rs/schema/link.hpp"
#include "usd2vsd_rs/schema/usd_physics.hpp"

namespace usd2vsd_rs {
namespace {

using graph::JointEdge;
using graph::SceneGraph;
using velkora_scene_descriptor::multibody::link::Link;
using velkora_usd_scene::PhysxArticulationApi;
using velkora_usd_scene::UsdPhysicsArticulation;
using velkora_usd_scene::UsdPhysicsBody;
using velkora_usd_scene::UsdPhysicsMass;

// The three inputs give three different records: nullopt leaves the whole PhysX part absent, while
// true or false creates one that carries the value. A missing PhysX record and an authored false
// can therefore be told apart.
UsdPhysicsArticulation articulation(std::string path, std::optional<bool> self_collisions) {
  std::optional<PhysxArticulationApi> physx;
  if (self_collisions) {
    physx = PhysxArticulationApi{};
    physx->enabled_self_collisions = self_collisions;
  }
  return {std::move(path), physx, std::nullopt};
}

// Starts from a fresh Link on each call, so a value a test reads comes either from the Link's
// defaults or from this single call, never from an earlier path.
Link applied(const SceneGraph& graph, std::string_view path) {
  Link link;
  schema::apply_rigid_body_link_attrs(graph, path, link);
  return link;
}

TEST(LinkAttrs, DisabledGravityGivesFullGravityCompensation) {
  SceneGraph graph;
  graph.bodies["/off"] = UsdPhysicsBody{.disable_gravity = true};
  graph.bodies["/on"] = UsdPhysicsBody{.disable_gravity = false};
  // With no authored value the result must match an explicit false: gravity stays on and the
  // compensation is 0.
  graph.bodies["/unset"] = UsdPhysicsBody{};
  EXPECT_EQ(applied(graph, "/off").gravcomp, 1.0f);
  EXPECT_EQ(applied(graph, "/on").gravcomp, 0.0f);
  EXPECT_EQ(applied(graph, "/unset").gravcomp, 0.0f);
}

// One query against the fixture's shared graph: the path to look up and the flag expected on the
// resulting link. The name becomes part of the test's name.
struct SelfCollisionCase {
  const char* name;
  const char* link;
  bool disabled;
};

class SelfCollision : public ::testing::TestWithParam<SelfCollisionCase> {
 protected:
  // The lambda builds the graph as a member initialiser, and googletest makes a new fixture object
  // for each case, so the cases cannot affect each other. The paths used as keys and parents are
  // string literals, which live for the whole program, so views of them stay valid after the graph
  // is returned.
  SceneGraph graph = [] {
    SceneGraph g;
    // An articulation rooted at the body /robot/base with self collisions off.
    g.add_articulation(articulation("/robot/base", false));
    // Ties the body to its articulation explicitly. /robot/arm gets no such entry, so its
    // articulation has to be found through its parent joint. The two then share one articulation,
    // and the flag belongs on /robot/base alone.
    g.articulation_roots["/robot/base"] = "/robot/base";
    g.parent_joints["/robot/arm"] = JointEdge{.joint = "/robot/j1", .parent = "/robot/base"};
    // A body hung from the world inside an articulation prim with self collisions off.
    g.add_articulation(articulation("/rig", false));
    // An absent parent stands for the world. The hook has no entry among the articulation roots
    // and is linked to /rig only by lying below it in path, yet it counts as the topmost link
    // there.
    g.parent_joints["/rig/hook"] = JointEdge{.joint = "/rig/j0", .parent = std::nullopt};
    // A link entering an articulation below a link outside any.
    g.parent_joints["/rig2/inner"] = JointEdge{.joint = "/rig2/j", .parent = "/free"};
    // Having a parent does not by itself stop a link from being topmost: /free belongs to no
    // articulation, so /rig2/inner is the first link of its own.
    g.add_articulation(articulation("/rig2/inner", false));
    // Articulations that keep self collisions or do not say.
    g.add_articulation(articulation("/on", true));
    g.add_articulation(articulation("/silent", std::nullopt));
    return g;
  }();
};

TEST_P(SelfCollision, IsDisabledOnlyOnTheTopmostLinkOfAnArticulationThatSaysSo) {
  EXPECT_EQ(applied(graph, GetParam().link).disable_self_collision, GetParam().disabled);
}

// The last three rows expect false for different reasons: an authored true, an articulation
// without a PhysX record, and a path that no articulation covers. The row names keep to letters
// and underscores because googletest rejects other punctuation in parameter names.
INSTANTIATE_TEST_SUITE_P(Cases, SelfCollision,
                         ::testing::Values(SelfCollisionCase{"articulation_root_body", "/robot/base", true},
                                           SelfCollisionCase{"child_in_the_same_articulation", "/robot/arm", false},
                                           SelfCollisionCase{"world_parent", "/rig/hook", true},
                                           SelfCollisionCase{"parent_outside_the_articulation", "/rig2/inner", true},
                                           SelfCollisionCase{"self_collisions_on", "/on", false},
                                           SelfCollisionCase{"not_authored", "/silent", false},
                                           SelfCollisionCase{"no_articulation", "/loose", false}),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr double kInf = std::numeric_limits<double>::infinity();

// The four optionals are joined with ||, so one present field is enough to fail the check.
TEST(LinkInertia, NoMassRecordLeavesEverythingAbsent) {
  auto inertia = schema::link_inertia(std::nullopt);
  EXPECT_FALSE(inertia.mass || inertia.pos || inertia.diag_inertia || inertia.orientation);
}

// An absent expectation means the converter must leave that field out. The orientation is listed
// with its real part last, the order in which Eigen stores coefficients, whereas the schema's
// principal_axes put the real part first.
struct InertiaCase {
  const char* name;
  UsdPhysicsMass mass;
  std::optional<float> expected_mass;
  std::optional<Eigen::Vector3f> expected_diagonal;
  std::optional<Eigen::Vector4f> expected_orientation_xyzw;
};

class LinkInertia : public ::testing::TestWithParam<InertiaCase> {};

// The comparisons are exact, with no tolerance. The presence of the orientation is asserted first,
// so that both sides hold a value when the coefficients are compared.
TEST_P(LinkInertia, KeepsOnlyUsableValues) {
  const InertiaCase& c = GetParam();
  auto inertia = schema::link_inertia(c.mass);
  EXPECT_EQ(inertia.mass, c.expected_mass);
  EXPECT_EQ(inertia.diag_inertia, c.expected_diagonal);
  ASSERT_EQ(inertia.orientation.has_value(), c.expected_orientation_xyzw.has_value());
  if (inertia.orientation) {
    EXPECT_EQ(inertia.orientation->coeffs(), *c.expected_orientation_xyzw);
  }
}

const Eigen::Vector4f kIdentity(0, 0, 0, 1);
const std::array<double, 3> kDiagonal{0.1, 0.2, 0.3};
const Eigen::Vector3f kDiagonalF(0.1f, 0.2f, 0.3f);

// Axes {0, 0, 0, 3} divide by their length to {0, 0, 0, 1}; moving the real part to the end gives
// (0, 0, 1, 0). A zero or infinite component drops the whole diagonal, and the orientation with
// it, since axes mean nothing without a diagonal. Unusable axes beside a good diagonal become the
// identity. A mass of 1e300 is finite as a double but exceeds the largest float, about 3.4e38, so
// it is dropped like a negative one.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkInertia,
    ::testing::Values(
        InertiaCase{"diagonal_without_axes", {.mass = 2.0, .diagonal_inertia = kDiagonal}, 2.0f, kDiagonalF,
                    kIdentity},
        InertiaCase{"zero_diagonal_component", {.mass = 2.0, .diagonal_inertia = std::array<double, 3>{0.1, 0, 0.3}},
                    2.0f, std::nullopt, std::nullopt},
        InertiaCase{"infinite_diagonal_component",
                    {.diagonal_inertia = std::array<double, 3>{0.1, kInf, 0.3}}, std::nullopt, std::nullopt,
                    std::nullopt},
        InertiaCase{"axes_are_normalised",
                    {.diagonal_inertia = kDiagonal, .principal_axes = std::array<double, 4>{2, 0, 0, 0}},
                    std::nullopt, kDiagonalF, kIdentity},
        InertiaCase{"axes_real_part_first",
                    {.diagonal_inertia = kDiagonal, .principal_axes = std::array<double, 4>{0, 0, 0, 3}},
                    std::nullopt, kDiagonalF, Eigen::Vector4f(0, 0, 1, 0)},
        InertiaCase{"degenerate_axes",
                    {.diagonal_inertia = kDiagonal, .principal_axes = std::array<double, 4>{1e-8, 0, 0, 0}},
                    std::nullopt, kDiagonalF, kIdentity},
        InertiaCase{"infinite_axes",
                    {.diagonal_inertia = kDiagonal, .principal_axes = std::array<double, 4>{kInf, 0, 0, 0}},
                    std::nullopt, kDiagonalF, kIdentity},
        InertiaCase{"axes_without_diagonal", {.principal_axes = std::array<double, 4>{0, 1, 0, 0}}, std::nullopt,
                    std::nullopt, std::nullopt},
        InertiaCase{"negative_mass", {.mass = -1.0}, std::nullopt, std::nullopt, std::nullopt},
        InertiaCase{"mass_overflowing_float", {.mass = 1e300}, std::nullopt, std::nullopt, std::nullopt},
        InertiaCase{"density_alone", {.density = 1000.0}, std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The centre of mass does not depend on a mass being present. Its three components are exact in
// binary, so narrowing them to float loses nothing and plain equality holds.
TEST(LinkInertia, TheCentreOfMassIsKeptAsAuthored) {
  auto inertia = schema::link_inertia(UsdPhysicsMass{.center_of_mass = std::array<double, 3>{0.5, -1, 2}});
  EXPECT_EQ(inertia.pos, Eigen::Vector3f(0.5f, -1.0f, 2.0f));
  EXPECT_FALSE(inertia.mass || inertia.diag_inertia || inertia.orientation);
}

}  // namespace
}  // namespace usd2vsd_rs
