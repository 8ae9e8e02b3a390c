// Net contact wrenches per link, from the contact force report: weights carried at
// rest, action and reaction between two links, and the argument checks.

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "contact_world.hpp"
#include "tarvensim_collision/query/link_net_contact_wrenches.hpp"
#include "tarvensim_hl/model/link/link_modules.hpp"

namespace query_link_net_contact_wrenches_test {

namespace {

using namespace contact_world;
using tarvensim_collision::query::fill_link_net_contact_wrenches;
using tarvensim_collision::query::QueryError;
using Eigen::Vector3f;

constexpr float kHalf = 0.1f;
constexpr float kGravity = 9.81f;

struct Wrench {
  Vector3f force, moment;
};

Wrench row(const std::vector<float>& out, std::size_t k) {
  const float* r = out.data() + 6 * k;
  return {Vector3f(r[0], r[1], r[2]), Vector3f(r[3], r[4], r[5])};
}

std::uint64_t link_index(const Sim& sim, const std::string& name) {
  return tarvensim_hl::model::SceneTreeViewer(sim.model).get_link_by_name(name).index;
}

std::vector<float> wrenches(const Sim& sim, const std::vector<std::uint64_t>& links) {
  std::vector<float> out(6 * links.size(), std::numeric_limits<float>::quiet_NaN());
  const tarvensim_hl::model::SceneTreeViewer view(sim.model);
  const auto filled = fill_link_net_contact_wrenches(view, sim.state, links, out);
  EXPECT_TRUE(filled.has_value()) << filled.error().message();
  return out;
}

float mass(const Sim& sim, const std::string& link) {
  const auto& inertias = sim.model.store().get<tarvensim_hl::model::link::ApparentLinkInertias>().inertias;
  return inertias.at(link_index(sim, link)).mass;
}

/// Box "a" on the ground, box "b" (twice as dense) on "a".
vsd::World stack() {
  vsd::World world;
  world.hierarchy.geoms = {ground()};
  Geometry heavy = geometry(ShapeType::Box, {kHalf, kHalf, kHalf});
  heavy.physics_material.density = 2000.0f;
  world.hierarchy.bodies = {free_body("a", geometry(ShapeType::Box, {kHalf, kHalf, kHalf}), {0, 0, kHalf}),
                            free_body("b", heavy, {0, 0, 3 * kHalf})};
  world.simulate_option.timestep = 0.005f;
  return world;
}

TEST(LinkNetContactWrenches, MatchTheMomentumEachLinkGainsInAStep) {
  constexpr float kStep = 0.005f;
  // The solve stops at its tolerance, short of convergence, so the impulses differ
  // from step to step: the report must be its own step's in whatever state the stack
  // has settled into (about 1.5 to 3 s).
  for (const int settle : {300, 350, 390, 395, 400, 405, 410, 450, 500, 600}) {
    SCOPED_TRACE("settled " + std::to_string(settle) + " steps");
    Sim sim(stack());
    sim.step(settle);
    sim.contact_model().report_flags.contact_forces = true;
    const std::string names[] = {"a", "b"};
    // A step starts with forward kinematics, so the link velocities read after it are
    // those its solve started from. The reported step's velocities are thus read after
    // it (before) and after the next step (after).
    sim.step();
    const auto out = wrenches(sim, {link_index(sim, "a"), link_index(sim, "b")});
    std::array<float, 6> before[2];
    for (int k = 0; k < 2; ++k) before[k] = sim.velocity(names[k]);
    sim.step();
    for (int k = 0; k < 2; ++k) {
      const std::array<float, 6> after = sim.velocity(names[k]);
      const Wrench w = row(out, k);
      const float m = mass(sim, names[k]);
      const float weight = m * kGravity;
      // Newton: contact force + m·g = m·Δv/Δt. Euler, for a cube (isotropic inertia
      // I = m·(2h)²/6, no gyroscopic term): contact moment = I·Δω/Δt.
      const Vector3f dv(after[3] - before[k][3], after[4] - before[k][4], after[5] - before[k][5]);
      const Vector3f dw(after[0] - before[k][0], after[1] - before[k][1], after[2] - before[k][2]);
      const Vector3f force = m * dv / kStep + Vector3f(0, 0, weight);
      const Vector3f moment = m * (4 * kHalf * kHalf) / 6 * dw / kStep;
      std::printf("settled %d steps, %s: force %.4f N, moment %.5f N·m from the momentum's\n", settle,
                  names[k].c_str(), (w.force - force).norm(), (w.moment - moment).norm());
      EXPECT_LT((w.force - force).norm(), 5e-3f * weight)
          << names[k] << ": " << w.force.transpose() << " vs " << force.transpose();
      EXPECT_LT((w.moment - moment).norm(), 1e-3f * weight * kHalf)
          << names[k] << ": " << w.moment.transpose() << " vs " << moment.transpose();
      // At rest the ground carries both weights: each link's net contact force is its
      // own weight, upwards.
      EXPECT_NEAR(w.force.z(), weight, 0.01f * weight) << names[k];
    }
  }
}

/// A frictionless sphere pressed onto box "a" off its centre, without gravity:
/// the only contact is between the two links.
vsd::World sphere_on_box(float offset_y) {
  vsd::World world;
  Geometry box = geometry(ShapeType::Box, {kHalf, kHalf, kHalf});
  Geometry ball = geometry(ShapeType::Sphere, {0.05f, 0, 0});
  box.physics_material.friction = {0.0f, 0.0f, 0.0f};
  ball.physics_material.friction = {0.0f, 0.0f, 0.0f};
  world.hierarchy.bodies = {free_body("a", box, {0, 0, 0}),
                            free_body("ball", ball, {0, offset_y, kHalf + 0.05f - 0.002f})};
  world.simulate_option.gravity = std::array<float, 3>{0, 0, 0};
  return world;
}

TEST(LinkNetContactWrenches, TwoTouchingLinksFeelOppositeForces) {
  constexpr float kOffset = 0.05f;
  Sim sim(sphere_on_box(kOffset));
  sim.contact_model().report_flags.contact_forces = true;
  sim.step();
  ASSERT_EQ(sim.contacts().set.active_contacts.size(), 1u);
  const std::uint64_t a = link_index(sim, "a");
  const std::uint64_t ball = link_index(sim, "ball");
  const auto out = wrenches(sim, {a, ball});
  const Wrench on_box = row(out, 0);
  const Wrench on_ball = row(out, 1);
  const float f = on_ball.force.z();
  EXPECT_GT(f, 0.0f);  // the box pushes the ball up
  EXPECT_TRUE((on_box.force + on_ball.force).isZero(1e-6f * f)) << on_box.force.transpose();
  EXPECT_NEAR(on_ball.force.head<2>().norm(), 0.0f, 1e-4f * f);
  // Each moment is the lever arm from the link's centre of mass to its own contact
  // point crossed with its force: through the ball's centre, none; on the box top at
  // (0, offset, half) from its centre, (offset ŷ + half ẑ) × (−f ẑ) = −offset·f x̂.
  EXPECT_LT(on_ball.moment.norm(), 1e-4f * f * kHalf);
  EXPECT_TRUE(on_box.moment.isApprox(Vector3f(-kOffset * f, 0, 0), 1e-3f)) << on_box.moment.transpose();

  // A link listed twice fills its last row only.
  const auto twice = wrenches(sim, {a, ball, a});
  EXPECT_TRUE(row(twice, 0).force.isZero(0.0f));
  EXPECT_TRUE(row(twice, 0).moment.isZero(0.0f));
  EXPECT_EQ(row(twice, 2).force, on_box.force);
  EXPECT_EQ(row(twice, 2).moment, on_box.moment);
  EXPECT_EQ(row(twice, 1).force, on_ball.force);
}

TEST(LinkNetContactWrenches, ZeroWithoutAForceReport) {
  Sim sim(sphere_on_box(0.0f));
  const std::uint64_t a = link_index(sim, "a");
  sim.step();  // report off
  for (float v : wrenches(sim, {a})) EXPECT_EQ(v, 0.0f);
  sim.contact_model().report_flags.contact_forces = true;  // on, but no step since
  for (float v : wrenches(sim, {a})) EXPECT_EQ(v, 0.0f);
  EXPECT_TRUE(wrenches(sim, {}).empty());
}

TEST(LinkNetContactWrenches, RefusesBadArgumentsAndLeavesTheOutputAlone) {
  Sim sim(sphere_on_box(0.0f));
  sim.contact_model().report_flags.contact_forces = true;
  sim.step();
  const tarvensim_hl::model::SceneTreeViewer view(sim.model);
  const std::uint64_t count = sim.model.store().get<tarvensim_hl::model::apparent::ApparentModel>().links.size();
  struct Case {
    std::vector<std::uint64_t> links;
    std::size_t out_len;
    QueryError::Kind kind;
    std::string message;
  };
  const Case cases[] = {
      {{0, count}, 12, QueryError::Kind::IndexOutOfBounds,
       "index out of bounds: the len is " + std::to_string(count) + " but the index is " + std::to_string(count)},
      {{0, 1}, 6, QueryError::Kind::OutputLength, "output length 6 does not match 6 × 2 links"},
  };
  for (const Case& c : cases) {
    std::vector<float> out(c.out_len, 7.0f);
    const auto filled = fill_link_net_contact_wrenches(view, sim.state, c.links, out);
    ASSERT_FALSE(filled.has_value()) << c.message;
    EXPECT_EQ(filled.error().kind(), c.kind);
    EXPECT_EQ(filled.error().message(), c.message);
    for (float v : out) EXPECT_EQ(v, 7.0f);
  }
}

}  // namespace

}  // namespace query_link_net_contact_wrenches_test
