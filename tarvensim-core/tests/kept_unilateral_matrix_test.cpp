#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "island_fixtures.hpp"
#include "same_bits.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"

namespace {

using namespace island_fixtures;
using tarvensim_core::algorithm::impulse_method::SolverBackend;
using tarvensim_core::algorithm::impulse_method::SolverParams;
using tarvensim_core::algorithm::impulse_method::solver::common::SolverType;

constexpr float kDt = 0.005f;

/// A free body (mass 2, a rotational inertia with a product of inertia, the two coupled
/// through a centre of mass off the joint) on the ground under gravity, sliding and turning:
/// one contact of a normal row and two friction rows, the contact point off the body's axis,
/// so that every row moves every other.
HandBuiltWorld sliding_body() {
  HandBuiltWorld world;
  world.add_island({free_body_inertia()});
  world.v[0] = 0.05f;
  world.v[2] = -0.01f;
  world.v[4] = 0.2f;
  world.c[2] = 2.0f * 9.81f;
  const std::uint64_t normal = world.uni.add(
      {{2, 1.0f}, {3, 0.05f}}, UniParams{.compliance = 1e-4f, .inv_eff_mass_floor = 0.5f, .bias = -0.001f});
  for (const std::uint64_t axis : {0, 1}) {
    const std::uint64_t turn = axis == 0 ? 4 : 3;
    world.uni.add({{axis, 1.0f}, {turn, axis == 0 ? -0.1f : 0.1f}},
                  UniParams{.kind = 1, .normal_jacobi_index = normal, .friction_coefficient = 0.8f,
                            .compliance = 0.001f, .lower = -kInf});
  }
  return world;
}

SolverParams pgs() {
  SolverParams params;
  params.max_iterations = 100;
  params.tolerance = 1e-6f;
  params.solver_type = SolverType::PGS;
  params.dt = kDt;
  params.backend = SolverBackend::Dense;
  return params;
}

/// What a solve leaves: the velocities, accelerations and impulses.
struct Solved {
  Eigen::MatrixXf v, acceleration, lambda;
};

/// The solve of the world's system as an assembly that named its arrays' structure
/// `structure` leaves it (a refill in place keeps the id).
Solved solve(const HandBuiltWorld& world, const SolverParams& params, std::uint64_t structure) {
  IslandedDynamicSystem system;
  world.build(system);
  system.structure_id = structure;
  system.solve(params, nullptr);
  const auto column = [](const std::vector<float>& values) {
    const auto rows = static_cast<Eigen::Index>(values.size());
    return Eigen::MatrixXf(Eigen::Map<const Eigen::MatrixXf>(values.data(), rows, 1));
  };
  return {column(system.v), column(system.acceleration), column(system.lambda)};
}

/// The solve on a thread of its own, whose object pools hold no record.
Solved solve_fresh(const HandBuiltWorld& world, const SolverParams& params) {
  Solved solved;
  std::thread([&] { solved = solve(world, params, IslandedDynamicSystem::new_structure_id()); }).join();
  return solved;
}

testing::AssertionResult same(const Solved& a, const Solved& b) {
  if (auto v = same_bits(a.v, b.v); !v) return v << " (velocities)";
  if (auto acceleration = same_bits(a.acceleration, b.acceleration); !acceleration)
    return acceleration << " (accelerations)";
  if (auto lambda = same_bits(a.lambda, b.lambda); !lambda) return lambda << " (impulses)";
  return testing::AssertionSuccess();
}

struct Change {
  std::string name;
  /// Whether the changed arrays keep the structure (values written in place).
  bool same_structure;
  std::function<void(HandBuiltWorld&, SolverParams&)> apply;
};

// Each input the thread's record of an island's W_r and tolerances is keyed by, changed. On a
// thread of its own (a record of nothing else, not yet counting misses), the sliding body's
// island solved twice (a miss, then a hit), the changed island twice, the first island once
// more: each gets what a thread without the record gives.
TEST(KeptUnilateralMatrix, AnIslandSolvedAfterAnotherGetsWhatAFreshThreadGives) {
  const std::vector<Change> changes = {
      {"nothing", true, [](HandBuiltWorld&, SolverParams&) {}},
      {"a friction row's lever arm", true, [](HandBuiltWorld& w, SolverParams&) { w.uni.values[3] = -0.2f; }},
      {"the inertia", true, [](HandBuiltWorld& w, SolverParams&) { w.islands[0].blocks[0](3, 3) = 0.35f; }},
      {"the solve's tolerance", true, [](HandBuiltWorld&, SolverParams& p) { p.tolerance = 0.05f; }},
      {"a row's W scale", true, [](HandBuiltWorld& w, SolverParams&) { w.uni.params[1].diag_scale = 0.9f; }},
      {"a row's compliance", true, [](HandBuiltWorld& w, SolverParams&) { w.uni.params[0].compliance = 2e-3f; }},
      {"a floor that leaves the normal row immovable (the primal solver)", true,
       [](HandBuiltWorld& w, SolverParams&) { w.uni.params[0].inv_eff_mass_floor = 1e6f; }},
      {"a friction row on another DOF", false, [](HandBuiltWorld& w, SolverParams&) { w.uni.col_indices[3] = 5; }},
      {"the friction rows gone", false, [](HandBuiltWorld& w, SolverParams&) {
         w.uni.row_offsets.resize(2);
         w.uni.col_indices.resize(2);
         w.uni.values.resize(2);
         w.uni.params.resize(1);
         w.uni.warm_start.resize(1);
       }}};
  const HandBuiltWorld sliding = sliding_body();
  const std::uint64_t sliding_structure = IslandedDynamicSystem::new_structure_id();
  const Solved first = solve_fresh(sliding, pgs());
  for (const Change& change : changes) {
    HandBuiltWorld changed = sliding;
    SolverParams params = pgs();
    change.apply(changed, params);
    const std::uint64_t structure =
        change.same_structure ? sliding_structure : IslandedDynamicSystem::new_structure_id();
    const Solved reference = solve_fresh(changed, params);
    std::thread([&] {
      SCOPED_TRACE(change.name);
      // Every change moves the solve, so that a record it did not renew would show.
      if (change.name != "nothing") {
        EXPECT_FALSE(same(reference, first));
      }
      for (int k = 0; k < 2; ++k) EXPECT_TRUE(same(solve(sliding, pgs(), sliding_structure), first));
      for (int k = 0; k < 2; ++k) EXPECT_TRUE(same(solve(changed, params, structure), reference));
      EXPECT_TRUE(same(solve(sliding, pgs(), sliding_structure), first));
    }).join();
  }
}

}  // namespace
