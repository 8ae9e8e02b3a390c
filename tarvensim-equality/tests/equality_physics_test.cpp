// Equality constraints on stepped worlds: connects keep their points together,
// welds keep relative poses, joint couplings keep their polynomial, and the
// solved impulses carry the loads they should.

#include <cmath>
#include <ostream>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "equality_world.hpp"
#include "tarven_utils/text.hpp"

namespace {

using namespace equality_world;

constexpr double kGravity = 9.81;

vsd::World with_timestep(vsd::World world, float timestep = 0.005f) {
  world.simulate_option.timestep = timestep;
  return world;
}

double linear_speed(const std::array<float, 6>& v) { return Eigen::Vector3d(v[3], v[4], v[5]).norm(); }

TEST(EqualityPhysics, ConnectsHoldAChainOfTwoBoxesAtTheirCommonPoints) {
  // Box a hangs from the world at its corner; box b hangs from a's opposite corner.
  // Both start level, so gravity swings the chain through large angles.
  const Eigen::Vector3f pivot(0.0f, 0.0f, 1.0f);
  const Eigen::Vector3f a_origin = pivot + Eigen::Vector3f(0.1f, 0.0f, 0.0f);
  const Eigen::Vector3f b_origin = a_origin + Eigen::Vector3f(0.2f, 0.0f, 0.0f);
  vsd::World world;
  world.hierarchy.bodies = {free_box("a", a_origin), free_box("b", b_origin)};
  world.equality_constraint_set.connects = {connect_links("a", std::nullopt, {-0.1f, 0.0f, 0.0f}),
                                            connect_links("a", "b", {0.1f, 0.0f, 0.0f})};
  for (auto& connect : world.equality_constraint_set.connects) connect.spring = stiff();
  Sim sim(with_timestep(world));

  double largest_gap = 0.0, lowest_b = b_origin.z();
  for (int step = 0; step < 1000; ++step) {
    sim.step();
    const Eigen::Vector3f joint_on_a = sim.point("a", {0.1f, 0.0f, 0.0f});
    const Eigen::Vector3f joint_on_b = sim.point("b", {-0.1f, 0.0f, 0.0f});
    largest_gap = std::max(largest_gap, static_cast<double>((joint_on_a - joint_on_b).norm()));
    largest_gap = std::max(largest_gap, static_cast<double>((sim.point("a", {-0.1f, 0.0f, 0.0f}) - pivot).norm()));
    lowest_b = std::min(lowest_b, static_cast<double>(sim.pose("b").position.z()));
  }
  EXPECT_LT(largest_gap, 3e-3);
  // The chain really swung: b fell by most of the chain's length.
  EXPECT_LT(lowest_b, pivot.z() - 0.25);
  // Neither box drifted away from the pivot: both stay within the chain's reach.
  EXPECT_LT((sim.pose("b").position - pivot).norm(), 0.4f + 1e-2f);
}

TEST(EqualityPhysics, ABoxHungByAConnectSwingsWithThePhysicalPendulumPeriod) {
  // A cube of half extent h hung at the centre of its top face: distance h from
  // the pivot to the centre of mass, moment of inertia about the pivot
  // I = m·(2·(2h)²)/12 + m·h², so T = 2π·√(I / (m·g·h)) for small swings.
  constexpr double kAngle = 0.1;
  constexpr float kStep = 0.002f;
  const Eigen::Quaternionf tilt(Eigen::AngleAxisf(static_cast<float>(kAngle), Eigen::Vector3f::UnitY()));
  const Eigen::Vector3f pivot(0.0f, 0.0f, 1.0f), top(0.0f, 0.0f, kHalf);
  vsd::World world;
  world.hierarchy.bodies = {free_box("box", pivot - tilt * top, tilt)};
  world.equality_constraint_set.connects = {connect_links("box", std::nullopt, top)};
  world.equality_constraint_set.connects[0].spring = stiff();
  Sim sim(with_timestep(world, kStep));

  const double h = kHalf, inertia = 8.0 * h * h / 12.0 + h * h;
  const double expected = 2.0 * M_PI * std::sqrt(inertia / (kGravity * h));
  // Times at which the swing angle about y crosses zero downwards.
  std::vector<double> crossings;
  double previous = kAngle;
  for (int step = 1; step <= 2000; ++step) {
    sim.step();
    const Eigen::Vector3f down = sim.pose("box").rotation * Eigen::Vector3f::UnitZ();
    const double angle = std::atan2(static_cast<double>(down.x()), static_cast<double>(down.z()));
    if (previous > 0.0 && angle <= 0.0) crossings.push_back((step - angle / (angle - previous)) * kStep);
    previous = angle;
  }
  ASSERT_GE(crossings.size(), 3u);
  const double period = (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
  EXPECT_NEAR(period, expected, 0.005 * expected);
}

TEST(EqualityPhysics, AConnectHoldsItsPointOnAMocapBody) {
  vsd::World world;
  world.hierarchy.bodies = {mocap_box("hook", {0.0f, 0.0f, 2.0f}), free_box("load", {0.0f, 0.0f, 1.8f})};
  world.equality_constraint_set.connects = {connect_links("load", "hook", {0.0f, 0.0f, 0.2f})};
  Sim sim(with_timestep(world));
  sim.step(600);
  EXPECT_LT((sim.point("load", {0.0f, 0.0f, 0.2f}) - Eigen::Vector3f(0.0f, 0.0f, 2.0f)).norm(), 5e-3f);
  EXPECT_LT(linear_speed(sim.velocity("load")), 1e-2);
}

TEST(EqualityPhysics, TheSolvedImpulseOfAHangingBoxIsItsWeightTimesTheStep) {
  constexpr float kStep = 0.005f;
  vsd::World world;
  world.hierarchy.bodies = {free_box("load", {0.0f, 0.0f, 1.0f})};
  world.equality_constraint_set.connects = {connect_links("load", std::nullopt, {0.0f, 0.0f, 0.1f})};
  Sim sim(with_timestep(world, kStep));
  sim.step(400);
  const auto& slots = sim.data().connect_rows;
  ASSERT_EQ(slots.size(), 3u);
  for (const auto& slot : slots) EXPECT_TRUE(slot.pushed);
  // The row measures the world point's velocity minus the box point's: the
  // upward push on the box is −λ_z.
  EXPECT_NEAR(-slots[2].lambda, kBoxMass * kGravity * kStep, 1e-3 * kBoxMass * kGravity * kStep);
  EXPECT_NEAR(slots[0].lambda, 0.0f, 1e-6f);
  EXPECT_NEAR(slots[1].lambda, 0.0f, 1e-6f);
}

struct WeldCase {
  const char* name;
  /// Body b's rotation at the start, relative to the world.
  Eigen::Quaternionf rotation_b;
  bool site_pair;
};

void PrintTo(const WeldCase& c, std::ostream* os) { *os << c.name; }

class WeldHoldsRelativePose : public ::testing::TestWithParam<WeldCase> {};

TEST_P(WeldHoldsRelativePose, WhileTheWeldedPairTumbles) {
  // a hangs from the world by a connect at its corner and tumbles under gravity;
  // b is welded to a and must keep the relative pose it starts with (link anchor
  // weld) or line up with a (site pair weld, sites of different orientations).
  const WeldCase& c = GetParam();
  vsd::World world;
  Body a = free_box("a", {0.0f, 0.0f, 1.0f});
  a.link.sites = {
      site("on_a", {0.2f, 0.0f, 0.0f}, Eigen::Quaternionf(Eigen::AngleAxisf(0.7f, Eigen::Vector3f::UnitX())))};
  Body b = free_box("b", {0.3f, 0.0f, 1.0f}, c.rotation_b);
  b.link.sites = {site("on_b", c.rotation_b.conjugate() * Eigen::Vector3f(-0.1f, 0.0f, 0.0f))};
  world.hierarchy.bodies = {std::move(a), std::move(b)};
  world.equality_constraint_set.connects = {connect_links("a", std::nullopt, {-0.1f, 0.1f, 0.0f})};
  EqualityWeld weld;
  if (c.site_pair) {
    weld.weld_type = vsd::constraint::WeldSitePair{"on_a", "on_b", 1.0f};
  } else {
    weld = weld_links("b", "a", {0.15f, 0.0f, 0.0f});
  }
  weld.spring = stiff();
  world.equality_constraint_set.welds = {weld};
  world.equality_constraint_set.connects[0].spring = stiff();
  Sim sim(with_timestep(world));

  const Eigen::Quaternionf held = c.site_pair ? Eigen::Quaternionf::Identity() : c.rotation_b;
  // b's origin in a's frame: where it starts, or (site pair) where the sites meet
  // once b lines up with a.
  const Eigen::Vector3f held_offset =
      c.site_pair ? Eigen::Vector3f(Eigen::Vector3f(0.2f, 0.0f, 0.0f) +
                                    c.rotation_b.conjugate() * Eigen::Vector3f(0.1f, 0.0f, 0.0f))
                  : Eigen::Vector3f(0.3f, 0.0f, 0.0f);
  double worst_angle = 0.0, worst_offset = 0.0, turned = 0.0;
  for (int step = 0; step < 1000; ++step) {
    sim.step();
    const auto pa = sim.pose("a"), pb = sim.pose("b");
    const Eigen::Quaternionf relative = pa.rotation.conjugate() * pb.rotation;
    if (step >= 200) {  // a site pair weld first pulls b into line
      worst_angle = std::max(worst_angle, angle_between(relative, held));
      worst_offset =
          std::max(worst_offset, static_cast<double>((pa.inverse().apply(pb.position) - held_offset).norm()));
    }
    turned = std::max(turned, angle_between(pa.rotation, Eigen::Quaternionf::Identity()));
  }
  EXPECT_LT(worst_angle, 1e-2) << c.name;
  EXPECT_LT(worst_offset, 3e-3) << c.name;
  EXPECT_GT(turned, 0.5) << c.name;  // the pair really tumbled
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeldHoldsRelativePose,
    ::testing::Values(
        WeldCase{"link anchor, aligned", Eigen::Quaternionf::Identity(), false},
        WeldCase{"link anchor, b turned",
                 Eigen::Quaternionf(Eigen::AngleAxisf(0.6f, Eigen::Vector3f(1, 2, 3).normalized())), false},
        WeldCase{"site pair, b turned", Eigen::Quaternionf(Eigen::AngleAxisf(0.3f, Eigen::Vector3f::UnitZ())), true}),
    [](const auto& info) { return std::to_string(info.index); });

struct RelativePoseCase {
  /// px, py, pz, qw, qx, qy, qz.
  std::array<float, 7> relative_pose;
  /// The orientation the box is pulled to: the conjugate of the normalised quaternion.
  Eigen::Quaternionf expected;
};

void PrintTo(const RelativePoseCase& c, std::ostream* os) {
  *os << "relative_pose " << tarven_utils::text::debug(std::span<const float>(c.relative_pose));
}

class WeldToTheWorldWithRelativePose : public ::testing::TestWithParam<RelativePoseCase> {};

TEST_P(WeldToTheWorldWithRelativePose, PullsTheBoxIntoThatPose) {
  // Welded to the world at the world point `anchor`: the box's point p of the
  // relative pose is pulled onto the anchor and its rotation q_a onto conj(q).
  const RelativePoseCase& c = GetParam();
  const Eigen::Vector3f anchor(0.0f, 0.0f, 1.0f);
  vsd::World world;
  world.hierarchy.bodies = {free_box("box", {0.05f, 0.0f, 1.0f})};
  world.equality_constraint_set.welds = {weld_links("box", std::nullopt, anchor, c.relative_pose)};
  world.simulate_option.gravity = std::array<float, 3>{0.0f, 0.0f, 0.0f};
  Sim sim(with_timestep(world));
  sim.step(1000);
  const auto pose = sim.pose("box");
  const Eigen::Vector3f p(c.relative_pose[0], c.relative_pose[1], c.relative_pose[2]);
  EXPECT_LT(angle_between(pose.rotation, c.expected), 1e-3);
  EXPECT_LT((pose.apply(p) - anchor).norm(), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeldToTheWorldWithRelativePose,
    ::testing::Values(
        // A quaternion of length 2 is normalised: the identity.
        RelativePoseCase{{0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f}, Eigen::Quaternionf::Identity()},
        RelativePoseCase{{0.0f, 0.1f, 0.0f, std::cos(0.25f), 0.0f, 0.0f, std::sin(0.25f)},
                         Eigen::Quaternionf(Eigen::AngleAxisf(-0.5f, Eigen::Vector3f::UnitZ()))},
        RelativePoseCase{{0.1f, 0.0f, 0.0f, 3.0f * std::cos(0.2f), 3.0f * std::sin(0.2f), 0.0f, 0.0f},
                         Eigen::Quaternionf(Eigen::AngleAxisf(-0.4f, Eigen::Vector3f::UnitX()))}));

struct CouplingCase {
  const char* name;
  std::array<float, 5> polycoeff;
  bool with_b;
  float ref_a;
  float ref_b;
};

void PrintTo(const CouplingCase& c, std::ostream* os) { *os << c.name; }

class JointCoupling : public ::testing::TestWithParam<CouplingCase> {};

TEST_P(JointCoupling, KeepsThePolynomialWhileTheDriverSwings) {
  // Pendulum b swings freely under gravity; pendulum a is held on f(x_b),
  // x = position − reference. References make positions and offsets differ.
  const CouplingCase& c = GetParam();
  vsd::World world;
  world.hierarchy.bodies = {pendulum("a", "ja", {0.0f, 0.0f, 1.0f}, c.ref_a),
                            pendulum("b", "jb", {0.0f, 1.0f, 1.0f}, c.ref_b)};
  world.equality_constraint_set.joints = {
      couple("ja", c.with_b ? std::optional<std::string>("jb") : std::nullopt, c.polycoeff)};
  Sim sim(with_timestep(world));

  const auto f = [&](double x) {
    const auto& k = c.polycoeff;
    return k[0] + x * (k[1] + x * (k[2] + x * (k[3] + x * k[4])));
  };
  double worst = 0.0, swing = 0.0;
  for (int step = 0; step < 1000; ++step) {
    sim.step();
    const double x_b = c.with_b ? sim.joint_offset("jb") : 0.0;
    if (step >= 100) worst = std::max(worst, std::abs(sim.joint_offset("ja") - f(x_b)));
    swing = std::max(swing, std::abs(static_cast<double>(sim.joint_offset("jb"))));
  }
  EXPECT_LT(worst, 1e-2) << c.name;
  EXPECT_GT(swing, 1.0) << c.name;  // the driver really swung
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JointCoupling,
    ::testing::Values(CouplingCase{"identity", {0.0f, 1.0f, 0.0f, 0.0f, 0.0f}, true, 0.0f, 0.0f},
                      CouplingCase{"polynomial with references", {0.1f, -0.5f, 0.2f, 0.05f, -0.02f}, true, 0.3f, -0.2f},
                      CouplingCase{"constant", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, false, 0.4f, 0.0f},
                      CouplingCase{"constant offset", {-0.3f, 0.0f, 0.0f, 0.0f, 0.0f}, false, 0.0f, 0.0f}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(EqualityPhysics, TheEnabledFlagSwitchesTheConstraintsBetweenSteps) {
  vsd::World world;
  world.hierarchy.bodies = {free_box("load", {0.0f, 0.0f, 1.0f})};
  world.equality_constraint_set.connects = {connect_links("load", std::nullopt, {0.0f, 0.0f, 0.0f})};
  world.simulate_option.disable_equality = true;
  Sim sim(with_timestep(world));
  EXPECT_FALSE(sim.equality().enabled.load());
  sim.step(100);  // free fall for 0.5 s
  EXPECT_NEAR(sim.pose("load").position.z(), 1.0 - 0.5 * kGravity * 0.25, 0.02);
  for (const auto& slot : sim.data().connect_rows) EXPECT_FALSE(slot.pushed);

  sim.equality().enabled = true;  // the connect pulls the box back up to its anchor
  sim.step(600);
  EXPECT_LT((sim.pose("load").position - Eigen::Vector3f(0.0f, 0.0f, 1.0f)).norm(), 5e-3f);
  for (const auto& slot : sim.data().connect_rows) EXPECT_TRUE(slot.pushed);
}

TEST(EqualityPhysics, AConstraintBetweenWorldAndMocapEndsAddsNoRows) {
  vsd::World world;
  world.hierarchy.bodies = {mocap_box("hook", {0.0f, 0.0f, 2.0f}), free_box("load", {0.0f, 0.0f, 1.0f})};
  world.hierarchy.sites = {site("fixed", {0.0f, 0.0f, 3.0f})};
  EqualityConnect connect;
  connect.connect_type = vsd::constraint::ConnectSitePair{"fixed", "fixed"};
  world.equality_constraint_set.connects = {connect_links("hook", std::nullopt, {0.0f, 0.0f, 0.0f}), connect};
  world.equality_constraint_set.welds = {weld_links("hook", std::nullopt, {1.0f, 0.0f, 0.0f})};
  Sim sim(with_timestep(world));
  sim.step(100);
  for (const auto& slot : sim.data().connect_rows) EXPECT_FALSE(slot.pushed);
  for (const auto& slot : sim.data().weld_rows) EXPECT_FALSE(slot.pushed);
  EXPECT_NEAR(sim.pose("load").position.z(), 1.0 - 0.5 * kGravity * 0.25, 0.02);  // untouched: falls
}

TEST(EqualityPhysics, AnUnmovedModelStaysAtRestUnderItsConstraints) {
  // Without gravity every constraint is satisfied by the compile-time pose, so
  // nothing moves: the errors of the first steps are zero. The welds also end on
  // frames that differ from their carrying low-level frames: a turned child link
  // merged into b, and a pendulum whose joint has a reference position.
  vsd::World world;
  const Eigen::Quaternionf turned(Eigen::AngleAxisf(0.8f, Eigen::Vector3f(0, 1, 1).normalized()));
  Body b = free_box("b", {0.5f, 0.2f, 1.0f});
  b.link.children = {
      box_link("handle", {0.1f, 0.0f, 0.2f}, Eigen::Quaternionf(Eigen::AngleAxisf(0.7f, Eigen::Vector3f::UnitX())))};
  world.hierarchy.bodies = {free_box("a", {0.0f, 0.0f, 1.0f}, turned), std::move(b),
                            pendulum("p", "jp", {0.0f, 2.0f, 1.0f}, 0.3f), pendulum("q", "jq", {0.0f, 3.0f, 1.0f})};
  world.equality_constraint_set.connects = {connect_links("a", std::nullopt, {0.1f, 0.2f, 0.0f})};
  world.equality_constraint_set.welds = {weld_links("handle", "a", {0.2f, -0.1f, 0.3f}),
                                         weld_links("p", std::nullopt, {0.0f, 2.0f, 1.2f})};
  world.equality_constraint_set.joints = {couple("jp", "jq", {0.0f, 1.0f, 0.0f, 0.0f, 0.0f})};
  world.simulate_option.gravity = std::array<float, 3>{0.0f, 0.0f, 0.0f};
  Sim sim(with_timestep(world));
  sim.step(200);
  for (const char* link : {"a", "b", "p", "q"}) {
    const auto v = sim.velocity(link);
    EXPECT_LT((Eigen::Map<const Eigen::Matrix<float, 6, 1>>(v.data())).norm(), 1e-4f) << link;
  }
  EXPECT_LT((sim.pose("a").position - Eigen::Vector3f(0.0f, 0.0f, 1.0f)).norm(), 1e-5f);
  EXPECT_LT(angle_between(sim.pose("a").rotation, turned), 1e-4);
}

}  // namespace
