// The equality compile step: what it stores, when it registers the plug-in, and
// the scenes it refuses, with their exact messages.

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "equality_world.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"
#include "tarvensim_equality/low/constraint/build_equality_constraints.hpp"

namespace {

using namespace equality_world;
using tarvensim_core::pipeline::constraints::plugin::ConstraintPluginSet;
using tarvensim_equality::low::model::Entity;
using tarvensim_equality::low::model::EqualityModel;

// The expected messages below spell these values NaN and inf, so the casing in those strings
// matters.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

/// Two free boxes "a" and "b" with sites "sa" and "sb", a ball-jointed and a hinged
/// pendulum; the equality records are set per case.
vsd::World scene() {
  vsd::World world;
  // The height of 1 shows up again in the anchor test: the local point (0.1, 0.2, 0.3) on this
  // unrotated box lies at (0.1, 0.2, 1.3) in the world.
  Body a = free_box("a", {0.0f, 0.0f, 1.0f});
  a.link.sites = {site("sa", {0.1f, 0.0f, 0.0f})};
  Body b = free_box("b", {0.5f, 0.0f, 1.0f});
  b.link.sites = {site("sb", {-0.1f, 0.0f, 0.0f})};
  // "p" and "q" name bodies, while "hinge" and "ball" name their joints; the couplings below refer
  // to the joint names.
  world.hierarchy.bodies = {std::move(a), std::move(b), pendulum("p", "hinge", {0.0f, 2.0f, 1.0f}),
                            pendulum("q", "ball", {0.0f, 3.0f, 1.0f}, 0.0f, JointType::Ball)};
  return world;
}

// The reference points into the model's store, so the model has to outlive it.
const EqualityModel& equality_of(const tarvensim_core::model::Model& model) {
  return tarvensim_core::query::query<const EqualityModel&>(model.store());
}

// Counts matches by name instead of testing for presence, so a plug-in registered twice shows up
// as 2.
std::size_t equality_plugins(const tarvensim_core::model::Model& model) {
  const auto& set = tarvensim_core::query::query<const ConstraintPluginSet&>(model.store());
  return static_cast<std::size_t>(
      std::count_if(set.plugins.begin(), set.plugins.end(), [](const auto& p) { return p->name() == "equality"; }));
}

// The equality model is expected in the store even without records, since the query runs before
// any check on its contents; only the plug-in is left out.
TEST(EqualityCompile, ASceneWithoutRecordsIsDisabledAndRegistersNothing) {
  auto model = compile(scene());
  // Stops the test before an empty result is dereferenced. The streamed text is evaluated only on
  // failure, so error() is not read from a successful result.
  ASSERT_TRUE(model.has_value()) << model.error().message();
  const auto& equality = equality_of(*model);
  EXPECT_FALSE(equality.enabled.load());
  EXPECT_TRUE(equality.equality_connects.empty() && equality.equality_welds.empty() &&
              equality.equality_joints.empty());
  EXPECT_EQ(equality_plugins(*model), 0u);
}

// Disabling must clear only the flag: the record stays stored and the plug-in stays registered in
// both rounds, so that the flag can still be switched on between steps.
TEST(EqualityCompile, EnabledFollowsDisableEqualityWhenThereAreRecords) {
  for (const bool disable : {false, true}) {
    vsd::World world = scene();
    world.equality_constraint_set.joints = {couple("hinge", std::nullopt, {})};
    world.simulate_option.disable_equality = disable;
    auto model = compile(world);
    ASSERT_TRUE(model.has_value()) << model.error().message();
    EXPECT_EQ(equality_of(*model).enabled.load(), !disable);
    EXPECT_EQ(equality_of(*model).equality_joints.size(), 1u);
    EXPECT_EQ(equality_plugins(*model), 1u);
    // Copies of the model keep the flag.
    EXPECT_EQ(equality_of(model->clone()).enabled.load(), !disable);
  }
}

TEST(EqualityCompile, RecordsResolveToLowLevelEndsAndAnchors) {
  vsd::World world = scene();
  EqualityConnect sites;
  sites.connect_type = vsd::constraint::ConnectSitePair{"sa", "sb"};
  // An inactive record is still compiled and stored; only its active flag differs, as the check on
  // index 1 shows.
  sites.active = false;
  world.equality_constraint_set.connects = {connect_links("a", std::nullopt, {0.1f, 0.2f, 0.3f}), sites};
  world.equality_constraint_set.welds = {
      weld_links("a", "b", {0.0f, 0.0f, 0.0f}, std::array<float, 7>{0.1f, 0.2f, 0.3f, 2.0f, 0.0f, 0.0f, 0.0f})};
  // Coupling the hinge to itself lets the test compare both resolved joints with each other,
  // without knowing the number they resolve to.
  world.equality_constraint_set.joints = {couple("hinge", "hinge", {0.0f, 0.5f, 0.0f, 0.0f, 0.0f})};
  auto model = compile(world);
  ASSERT_TRUE(model.has_value()) << model.error().message();
  const auto& equality = equality_of(*model);

  // The size is asserted first because the indexing below is unchecked.
  ASSERT_EQ(equality.equality_connects.size(), 2u);
  const auto& pin = equality.equality_connects[0];
  EXPECT_TRUE(pin.entity_a.is_moving_link());
  EXPECT_EQ(pin.entity_b, Entity::world());
  // Pinned to the world at the anchor's compile-time world position.
  EXPECT_TRUE(pin.anchor_b.isApprox(Eigen::Vector3f(0.1f, 0.2f, 1.3f)));
  EXPECT_TRUE(pin.active);
  EXPECT_FALSE(equality.equality_connects[1].active);
  // The two sites sit on different boxes, so equal ends would mean that a site was resolved to the
  // wrong body.
  EXPECT_NE(equality.equality_connects[1].entity_a, equality.equality_connects[1].entity_b);

  // A relative_pose quaternion (w first) of (2, 0, 0, 0) is stored normalised.
  const auto& weld = equality.equality_welds.at(0);
  // The stored order puts w last, unlike the input: (2, 0, 0, 0) is divided by its length 2 and
  // becomes (0, 0, 0, 1).
  EXPECT_EQ(weld.relative_rotation, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
  // This test never sets the weld's spring, so the check pins the kind that an untouched spring
  // compiles to.
  EXPECT_EQ(weld.force_model.kind, tarvensim_core::model::constraint::ConstraintForceKind::Impedance);

  const auto& coupling = equality.equality_joints.at(0);
  // Comparing optionals also fails when joint_b is empty, so no separate has_value check is
  // needed.
  EXPECT_EQ(coupling.joint_b, std::optional<std::uint64_t>(coupling.joint_a));
  EXPECT_EQ(coupling.polycoeff[1], 0.5f);
}

// One way to spoil the valid scene: edit is applied to a fresh world, and message is the complete
// error text expected from compile.
struct RefusedCase {
  const char* name;
  std::function<void(vsd::World&)> edit;
  std::string message;
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// printed as raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedScene : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedScene, FailsWithItsMessage) {
  vsd::World world = scene();
  GetParam().edit(world);
  auto model = compile(world);
  ASSERT_FALSE(model.has_value()) << GetParam().name;
  // The whole text is compared, so a change to the wording or number format of a compile error has
  // to be repeated in the table.
  EXPECT_EQ(model.error().message(), GetParam().message) << GetParam().name;
}

// The name "grip" is what the messages quote; records without a name are reported by kind and
// index instead, such as "weld #1".
EqualityConnect connect_with(vsd::force::Impedance impedance, vsd::force::StiffnessDamping spring = {}) {
  EqualityConnect c = connect_links("a", "b", {0.0f, 0.0f, 0.0f});
  c.name = "grip";
  c.spring.impedance = impedance;
  c.spring.spring = spring;
  return c;
}

// The arguments follow the order in which RowForceModel reads params[2] to params[6].
vsd::force::Impedance curve(float d0, float dmax, float width, float middle, float power) {
  return {d0, dmax, width, middle, power};
}

const RefusedCase kRefused[] = {
    {"unknown link a", [](vsd::World& w) { w.equality_constraint_set.connects = {connect_links("nope", "b", {})}; },
     "invalid link name: nope"},
    {"unknown link b", [](vsd::World& w) { w.equality_constraint_set.connects = {connect_links("a", "nope", {})}; },
     "invalid link name: nope"},
    {"unknown weld link", [](vsd::World& w) { w.equality_constraint_set.welds = {weld_links("a", "gone", {})}; },
     "invalid link name: gone"},
    {"unknown site",
     [](vsd::World& w) {
       EqualityWeld weld;
       // "sa" exists, so the failure has to come from looking up the second site.
       weld.weld_type = vsd::constraint::WeldSitePair{"sa", "nowhere", 1.0f};
       w.equality_constraint_set.welds = {weld};
     },
     "Site nowhere not found"},
    {"unknown joint a", [](vsd::World& w) { w.equality_constraint_set.joints = {couple("nope", "hinge", {})}; },
     "Joint name: 'nope' not found in the model"},
    {"unknown joint b", [](vsd::World& w) { w.equality_constraint_set.joints = {couple("hinge", "nope", {})}; },
     "Joint name: 'nope' not found in the model"},
    {"ball joint", [](vsd::World& w) { w.equality_constraint_set.joints = {couple("hinge", "ball", {})}; },
     "only 1-dof joint is supported in joint equality"},
    {"power below 1",
     [](vsd::World& w) { w.equality_constraint_set.connects = {connect_with(curve(0.9f, 0.95f, 0.01f, 0.5f, 0.5f))}; },
     "Invalid force model of equality connect \"grip\": impedance power must be at least 1, got 0.5"},
    {"stiffness not finite",
     [](vsd::World& w) {
       w.equality_constraint_set.connects = {connect_with(vsd::force::Impedance{}, {kNaN, 100.0f})};
     },
     "Invalid force model of equality connect \"grip\": stiffness must be finite, got NaN"},
    {"width not finite",
     [](vsd::World& w) { w.equality_constraint_set.connects = {connect_with(curve(0.9f, 0.95f, kInf, 0.5f, 2.0f))}; },
     "Invalid force model of equality connect \"grip\": width must be finite, got inf"},
    {"dmax zero on a curve",
     [](vsd::World& w) { w.equality_constraint_set.connects = {connect_with(curve(0.5f, 0.0f, 0.01f, 0.5f, 2.0f))}; },
     "Invalid force model of equality connect \"grip\": impedance dmax must be above 0, got 0.0"},
    {"degenerate zero impedance",
     [](vsd::World& w) { w.equality_constraint_set.connects = {connect_with(curve(0.0f, 0.0f, 0.01f, 0.5f, 2.0f))}; },
     "Invalid force model of equality connect \"grip\": impedance dmax must be above 0, got 0.0"},
    {"curve reaching zero impedance",
     [](vsd::World& w) { w.equality_constraint_set.connects = {connect_with(curve(0.0f, 0.95f, 0.01f, 0.5f, 2.0f))}; },
     "Invalid force model of equality connect \"grip\": impedance must lie in (0, 1], got d0 0.0 and dmax 0.95"},
    {"impedance above 1",
     [](vsd::World& w) { w.equality_constraint_set.connects = {connect_with(curve(0.9f, 1.5f, 0.01f, 0.5f, 2.0f))}; },
     "Invalid force model of equality connect \"grip\": impedance must lie in (0, 1], got d0 0.9 and dmax 1.5"},
    {"negative damping",
     [](vsd::World& w) {
       // The value -1 is finite, so it passes the finiteness check and is caught by the sign check
       // alone.
       w.equality_constraint_set.connects = {connect_with(vsd::force::Impedance{}, {100.0f, -1.0f})};
     },
     "Invalid force model of equality connect \"grip\": damping must not be negative, got -1.0"},
    {"unnamed weld force model",
     [](vsd::World& w) {
       EqualityWeld weld = weld_links("a", "b", {});
       weld.spring.impedance.power = 0.0f;
       // The bad weld comes second, behind a valid one, which shows that the index in the message
       // counts from 0 and points at the offending record.
       w.equality_constraint_set.welds = {weld_links("a", "b", {}), weld};
     },
     "Invalid force model of equality weld #1: impedance power must be at least 1, got 0.0"},
    {"joint force model",
     [](vsd::World& w) {
       EqualityJoint j = couple("hinge", std::nullopt, {});
       j.name = "gear";
       // Only the damping is spoiled, so the message must name that field and not the stiffness
       // beside it.
       j.spring.spring.d = kNaN;
       w.equality_constraint_set.joints = {j};
     },
     "Invalid force model of equality joint \"gear\": damping must be finite, got NaN"},
    {"zero relative_pose quaternion",
     [](vsd::World& w) {
       // A quaternion of length zero cannot be normalised. The zero position in the first three
       // entries is valid.
       w.equality_constraint_set.welds = {weld_links("a", "b", {}, std::array<float, 7>{0, 0, 0, 0, 0, 0, 0})};
     },
     "Invalid relative_pose of equality weld #0: its quaternion has zero length"},
    {"relative_pose not finite",
     [](vsd::World& w) {
       // The NaN sits in the position part and the quaternion is a valid identity, so this covers
       // the finiteness check and not the length check.
       w.equality_constraint_set.welds = {weld_links("a", "b", {}, std::array<float, 7>{0, kNaN, 0, 1, 0, 0, 0})};
     },
     "Invalid relative_pose of equality weld #0: [0.0, NaN, 0.0, 1.0, 0.0, 0.0, 0.0] is not finite"},
    {"anchor not finite",
     [](vsd::World& w) {
       w.equality_constraint_set.connects = {connect_links("a", std::nullopt, {kInf, 0, 0})};
     },
     "Invalid anchor of equality connect #0: [inf, 0.0, 0.0] is not finite"},
    {"polycoeff not finite",
     [](vsd::World& w) {
       // The coupling has no second joint, yet its linear coefficient is still checked.
       w.equality_constraint_set.joints = {couple("hinge", std::nullopt, {0, kNaN, 0, 0, 0})};
     },
     "Invalid polycoeff of equality joint #0: [0.0, NaN, 0.0, 0.0, 0.0] is not finite"},
};

// Test names are table positions, so a row inserted in the middle of kRefused renumbers the ones
// after it.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedScene, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::to_string(info.index); });

// The first curve has width 0.0005 and gives the constant 0.925; the second has a dmax - d0 of
// 0.0005 and gives 0.90025. Their power of 0.2 would be refused on a real curve, as 0.5 is in the
// table above. The compile check has to agree with RowForceModel::impedance, which returns before
// its power assertion in both cases.
TEST(EqualityCompile, DegenerateCurvesAreAcceptedWhateverTheirPower) {
  // Width below 0.001 or |dmax − d0| below 0.001: the impedance is the constant
  // (d0 + dmax) / 2, so power (and middle) never enter a row.
  for (const auto& impedance : {curve(0.9f, 0.95f, 0.0005f, 0.5f, 0.2f), curve(0.9f, 0.9005f, 0.01f, 0.5f, 0.2f)}) {
    vsd::World world = scene();
    world.equality_constraint_set.connects = {connect_with(impedance)};
    auto model = compile(world);
    EXPECT_TRUE(model.has_value()) << model.error().message();
  }
}

}  // namespace
