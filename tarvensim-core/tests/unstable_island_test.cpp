// An island whose inputs are not finite, or whose row products overflow, never faults
// in the solve: under the sparse Gauss–Seidel family it leaves a non-finite velocity,
// which the step's instability check reports; the dense backend ends its sweep as
// non-finite and keeps the velocity its impulses give.

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "island_fixtures.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"

namespace unstable_island {

using namespace island_fixtures;
using tarvensim_core::algorithm::impulse_method::IslandedDynamicSystem;
using tarvensim_core::algorithm::impulse_method::IterationResult;
using tarvensim_core::algorithm::impulse_method::SolverBackend;
using tarvensim_core::algorithm::impulse_method::SolverParams;
using tarvensim_core::algorithm::impulse_method::solver::common::SolverType;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kDt = 0.01f;

SolverParams params_for(SolverType type, SolverBackend backend) {
  SolverParams params;
  params.max_iterations = 50;
  params.relaxation = type == SolverType::PSOR ? 1.3f : 1.0f;
  params.tolerance = 1e-6f;
  params.solver_type = type;
  params.dt = kDt;
  params.backend = backend;
  return params;
}

/// How the island is broken.
struct BrokenInput {
  const char* name;
  /// The point mass's velocity (x, z).
  float vx, vz;
  /// The contact's position error and the warm start of its normal impulse.
  float position_error, warm_normal;
};

// A unit point mass on a contact whose normal row reads 2·vz − 2·vx and whose
// friction row, after it, is bounded by ±μ·λn. Near 2e38 both products overflow, to
// +∞ and −∞, and their sum is NaN: the normal impulse is NaN, and its friction bound
// with it.
const BrokenInput kBrokenInputs[] = {
    {"FreeVelocityNaN", 1.0f, kNaN, 0.0f, 0.0f},
    {"RowProductsOverflow", 2e38f, 2e38f, 0.0f, 0.0f},
    {"InfinitePositionError", 1.0f, -1.0f, -std::numeric_limits<float>::infinity(), 0.0f},
    {"WarmStartNaN", 1.0f, -1.0f, 0.0f, kNaN},
};

void PrintTo(const BrokenInput& input, std::ostream* os) { *os << input.name; }

HandBuiltWorld contact_world(const BrokenInput& input) {
  HandBuiltWorld world;
  world.add_island({Eigen::MatrixXf::Identity(2, 2)});
  world.v = {input.vx, input.vz};
  const std::uint64_t normal =
      world.uni.add({{0, -2.0f}, {1, 2.0f}}, UniParams{.bias = input.position_error}, input.warm_normal);
  world.uni.add({{0, 1.0f}}, UniParams{.kind = 1, .normal_jacobi_index = normal, .friction_coefficient = 0.5f});
  return world;
}

bool any_non_finite(const std::vector<float>& values) {
  for (const float value : values)
    if (!std::isfinite(value)) return true;
  return false;
}

class SparseNonFiniteIsland : public ::testing::TestWithParam<std::tuple<SolverType, BrokenInput>> {};

INSTANTIATE_TEST_SUITE_P(
    GaussSeidelFamily, SparseNonFiniteIsland,
    ::testing::Combine(::testing::Values(SolverType::PGS, SolverType::PVSOR, SolverType::PSOR),
                       ::testing::ValuesIn(kBrokenInputs)),
    [](const auto& info) {
      const SolverType type = std::get<0>(info.param);
      const char* name = type == SolverType::PGS ? "PGS" : type == SolverType::PVSOR ? "PVSOR" : "PSOR";
      return std::string(name) + std::get<1>(info.param).name;
    });

TEST_P(SparseNonFiniteIsland, LeavesANonFiniteVelocityWithoutFaulting) {
  const auto& [type, input] = GetParam();
  IslandedDynamicSystem system;
  contact_world(input).build(system);
  ASSERT_NO_THROW(system.solve(params_for(type, SolverBackend::Sparse), nullptr));
  EXPECT_TRUE(any_non_finite(system.v));
  EXPECT_TRUE(system.results[0].unilateral_iter_result.discoverage);
}

// The dense backend ends a sweep at the first non-finite row target and keeps the
// impulses reached, here none: a NaN free velocity stays NaN, an overflowing one keeps
// its free value (huge and finite; the step's check rejects its square). A NaN warm
// start is projected to the normal row's lower bound, 0, and the contact solves as
// from a cold start.
TEST(DenseNonFiniteIsland, EndsItsSweepAsNonFiniteWithoutFaulting) {
  const SolverParams params = params_for(SolverType::PGS, SolverBackend::Dense);
  for (const BrokenInput& input : kBrokenInputs) {
    SCOPED_TRACE(input.name);
    IslandedDynamicSystem system;
    contact_world(input).build(system);
    ASSERT_NO_THROW(system.solve(params, nullptr));
    const IterationResult result = system.results[0].unilateral_iter_result;
    const std::string name = input.name;
    if (name == "WarmStartNaN") {
      BrokenInput cold = input;
      cold.warm_normal = 0.0f;
      IslandedDynamicSystem reference;
      contact_world(cold).build(reference);
      reference.solve(params, nullptr);
      EXPECT_FALSE(result.discoverage);
      EXPECT_EQ(system.v, reference.v);
      EXPECT_EQ(system.lambda, reference.lambda);
      continue;
    }
    EXPECT_EQ(result, (IterationResult{1, 0.0f, true}));
    EXPECT_EQ(system.lambda, (std::vector<float>{0.0f, 0.0f}));
    if (name == "FreeVelocityNaN") {
      EXPECT_TRUE(std::isnan(system.v[1]));
    } else {
      EXPECT_EQ(system.v[0], input.vx);
      EXPECT_EQ(system.v[1], input.vz);
    }
  }
}

}  // namespace unstable_island
