// Steps whose broad phase finds no candidate pair: the detection leaves the world as a
// detection over nothing would (no contacts, touching pairs, active contacts or
// contact lists), a pair that comes back is found again, and a lone body flies free.

#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "contact_world.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_pairs.hpp"
#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"
#include "tarvensim_core/model/options/options.hpp"

namespace {

using namespace contact_world;

constexpr float kRadius = 0.1f;
constexpr float kDt = 0.005f;

/// The broad phase's candidate pairs of the calling thread's last step.
std::size_t candidate_pairs(const Sim& sim) {
  auto scratch = tarvensim_core::data::PipelineData::take(tarven_utils::mem::MEM_POOL(), sim.model);
  const auto* pairs = scratch->data.try_get<tarvensim_broadphase::impls::stage::BroadPhasePairs>();
  return pairs == nullptr ? 0 : pairs->pairs.size();
}

/// The contact lists the calling thread's last step built.
bool contact_lists_empty(const Sim& sim) {
  auto scratch = tarvensim_core::data::PipelineData::take(tarven_utils::mem::MEM_POOL(), sim.model);
  const auto& pipeline = scratch->ensure<tarvensim_collision::low::data::ContactPipelineData>();
  return pipeline.contacting.empty() && pipeline.constraints.force_params.empty() &&
         pipeline.constraints.friction_axes.empty();
}

TEST(CollisionStage, NoCandidatePairLeavesNoContactsAndThePairIsFoundAgain) {
  // A free ball resting on a fixed ball is pushed off by gravity turned upward, leaves
  // the fixed ball's bound and falls back onto it.
  vsd::World world;
  world.hierarchy.geoms = {geometry(ShapeType::Sphere, {kRadius, kRadius, kRadius})};
  world.hierarchy.bodies = {
      free_body("ball", geometry(ShapeType::Sphere, {kRadius, kRadius, kRadius}), {0.0f, 0.0f, 2.0f * kRadius})};
  world.simulate_option.timestep = kDt;
  Sim sim(world);
  sim.contact_model().report_flags.contact_forces = true;
  sim.contact_model().report_flags.contacting_geoms = true;
  auto& options = *sim.model.store_mut().try_get_mut<tarvensim_core::model::options::Options>();
  int without_candidates = 0;
  bool found_again = false;
  for (int i = 0; i < 400; ++i) {
    options.gravity = Eigen::Vector3f(0.0f, 0.0f, i < 40 ? 9.81f : -9.81f);
    sim.step();
    const auto& set = sim.contacts().set;
    if (candidate_pairs(sim) != 0) {
      if (without_candidates > 0 && !set.contacts.empty()) {
        EXPECT_EQ(set.touching_pairs.size(), 1u) << i;
        EXPECT_FALSE(set.active_contacts.empty()) << i;
        found_again = true;
      }
      continue;
    }
    ++without_candidates;
    EXPECT_TRUE(set.contacts.empty()) << i;
    EXPECT_TRUE(set.touching_pairs.empty()) << i;
    EXPECT_TRUE(set.active_contacts.empty()) << i;
    EXPECT_TRUE(set.contact_to_active.empty()) << i;
    EXPECT_EQ(sim.contacts().num_friction_axes, 0u) << i;
    EXPECT_TRUE(contact_lists_empty(sim)) << i;
    ASSERT_TRUE(sim.report().forces) << i;
    EXPECT_TRUE(sim.report().forces->first.empty()) << i;
    ASSERT_TRUE(sim.report().contacting) << i;
    EXPECT_TRUE(sim.report().contacting->empty()) << i;
  }
  EXPECT_GT(without_candidates, 0);
  EXPECT_TRUE(found_again);
}

TEST(CollisionStage, ALoneBallFallsAsTheSemiImplicitStepGivesIt) {
  // With no pair the step is v ← v − g·dt, z ← z + v·dt: n steps after (z₀, v₀),
  // v_n = v₀ − n·g·dt and z_n = z₀ + n·dt·v₀ − g·dt²·n(n + 1)/2.
  vsd::World world;
  world.hierarchy.bodies = {free_body("ball", geometry(ShapeType::Sphere, {kRadius, kRadius, kRadius}), {0, 0, 1})};
  world.simulate_option.timestep = kDt;
  Sim sim(world);
  sim.step();
  const double v0 = sim.velocity("ball")[5];
  const double z0 = sim.pose("ball").position.z();
  constexpr int kSteps = 200;
  for (int n = 1; n <= kSteps; ++n) {
    sim.step();
    ASSERT_EQ(candidate_pairs(sim), 0u);
    ASSERT_TRUE(sim.contacts().set.contacts.empty());
  }
  const double g = 9.81;
  const double dt = kDt;
  const double v = v0 - kSteps * g * dt;
  const double z = z0 + kSteps * dt * v0 - g * dt * dt * kSteps * (kSteps + 1) / 2.0;
  std::printf("after %d steps: v %.7g (closed form %.7g), z %.7g (%.7g)\n", kSteps, sim.velocity("ball")[5], v,
              sim.pose("ball").position.z(), z);
  EXPECT_NEAR(sim.velocity("ball")[5], v, 1e-5 * std::abs(v));
  EXPECT_NEAR(sim.pose("ball").position.z(), z, 1e-5 * std::abs(z));
  EXPECT_EQ(sim.velocity("ball")[3], 0.0f);
  EXPECT_EQ(sim.velocity("ball")[4], 0.0f);
}

}  // namespace
