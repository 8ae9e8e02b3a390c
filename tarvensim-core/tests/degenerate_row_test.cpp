// A contact normal whose Jacobian barely moves the bodies (W = J·H⁻¹·Jᵀ → 0): its
// regularisation is scaled from the row's W floor, so its impulse and the velocity it
// gives stay bounded as J vanishes, under every solver. Below a twentieth of its floor
// (immovable) it is not swept by Gauss–Seidel: the island goes, unchanged, to the
// primal Newton solver, while islands whose normals move keep their Gauss–Seidel bits.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "island_fixtures.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/regularized_inverse_mass.hpp"

namespace {

using namespace island_fixtures;
using tarvensim_core::algorithm::impulse_method::IslandedDynamicSystem;
using tarvensim_core::algorithm::impulse_method::SolverBackend;
using tarvensim_core::algorithm::impulse_method::SolverParams;
using tarvensim_core::algorithm::impulse_method::solver::common::regularized_inverse_mass;
using tarvensim_core::algorithm::impulse_method::solver::common::row_regularization;
using tarvensim_core::algorithm::impulse_method::solver::common::SolverType;

TEST(RowRegularization, IsScaledFromTheLargerOfWAndItsFloor) {
  struct Case {
    float w, scale, add, floor, regularization;
  };
  const Case cases[] = {
      {2.0f, 1.5f, 0.25f, 0.0f, 1.25f},   // no floor: (s − 1)·W + a
      {2.0f, 1.5f, 0.25f, 1.0f, 1.25f},   // W above the floor
      {1e-9f, 1.5f, 0.0f, 4.0f, 2.0f},    // a vanishing W: (s − 1)·f
      {0.0f, 1.5f, 0.25f, 4.0f, 2.25f},   // (s − 1)·f + a
      {-1e-9f, 1.5f, 0.0f, 4.0f, 2.0f},   // |W|
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(row_regularization(c.w, c.scale, c.add, c.floor), c.regularization) << c.w << " " << c.floor;
    EXPECT_FLOAT_EQ(regularized_inverse_mass(c.w, c.scale, c.add, c.floor), c.w + c.regularization);
  }
  // Above its floor a row keeps the bits of W·s + a.
  const float w = 0.3f, s = 1.0435f, a = 1e-3f;
  EXPECT_EQ(regularized_inverse_mass(w, s, a, 0.1f), w * s + a);
  EXPECT_EQ(regularized_inverse_mass(w, s, a, 0.0f), w * s + a);
}

struct SolverCase {
  SolverType type;
  SolverBackend backend;
  const char* name;
};

class DegenerateNormalRow : public ::testing::TestWithParam<SolverCase> {};

INSTANTIATE_TEST_SUITE_P(AllSolvers, DegenerateNormalRow,
                         ::testing::Values(SolverCase{SolverType::PGS, SolverBackend::Sparse, "PGSSparse"},
                                           SolverCase{SolverType::PGS, SolverBackend::Dense, "PGSDense"},
                                           SolverCase{SolverType::PVSOR, SolverBackend::Sparse, "PVSORSparse"},
                                           SolverCase{SolverType::PSOR, SolverBackend::Dense, "PSORDense"},
                                           SolverCase{SolverType::Newton, SolverBackend::Sparse, "NewtonSparse"},
                                           SolverCase{SolverType::Newton, SolverBackend::Dense, "NewtonDense"}),
                         [](const auto& info) { return std::string(info.param.name); });

// One hinge of unit inertia at rest and a normal row J = [j] asking for a separating
// speed of 1 (b = −1), s = 1.05 and W floor 1: R = 0.05·max(j², 1), so
// λ = 1/(j² + R) and v = j·λ, at most 1/(2·√0.05) ≈ 2.24 for any j. Scaled from W
// alone it was v = 1/(1.05·j): 952 rad/s for j = 10⁻³.
TEST_P(DegenerateNormalRow, HasABoundedImpulseAndVelocity) {
  const float lever[] = {1e-3f, 1e-2f, 0.2f, 1.0f};
  HandBuiltWorld world;
  for (const float j : lever) {
    const std::uint64_t dof = world.add_island({Eigen::MatrixXf::Identity(1, 1)});
    world.uni.add({{dof, j}}, UniParams{.diag_scale = 1.05f, .inv_eff_mass_floor = 1.0f, .bias = -1.0f});
  }
  SolverParams params;
  params.max_iterations = 200;
  params.tolerance = 1e-9f;
  params.relaxation = 1.0f;
  params.solver_type = GetParam().type;
  params.dt = 0.01f;
  params.backend = GetParam().backend;
  IslandedDynamicSystem system;
  world.build(system);
  system.solve(params, nullptr);
  for (std::size_t k = 0; k < std::size(lever); ++k) {
    const float j = lever[k];
    const float lambda = 1.0f / (j * j + 0.05f * std::fmax(j * j, 1.0f));
    EXPECT_NEAR(system.lambda[k], lambda, 1e-3f * lambda) << "j = " << j;
    EXPECT_NEAR(system.v[k], j * lambda, 1e-3f * j * lambda) << "j = " << j;
    EXPECT_LT(std::fabs(system.v[k]), 2.24f);
  }
}

/// One island of two DOFs of inertia diag(1, 0.01) (a heavy link and a light wrist):
/// a deep contact whose normal reads `lever`·q̇₀ (W = lever², floor 1) and its
/// friction row on the wrist, μ = 1; the wrist driven by a torque.
struct BrakedWrist {
  const char* name;
  float lever;
  /// Whether W = lever² is below f/20.
  bool immovable;
};

const BrakedWrist kWrists[] = {
    {"NormalThroughTheAxle", 1e-3f, true},
    {"ATenthOfTheFloor", 0.1f, true},
    {"JustBelowAShare", 0.2f, true},      // W = 0.04
    {"JustAboveAShare", 0.25f, false},    // W = 0.0625
    {"AFreePair", 1.0f, false},
};

/// One world of every wrist of kWrists, an island each. The islands have joint
/// damping and generalized damping, which a handed-over island must see undone.
IslandedDynamicSystem built_world() {
  HandBuiltWorld world;
  for (const BrakedWrist& wrist : kWrists) {
    Eigen::MatrixXf inertia = Eigen::MatrixXf::Zero(2, 2);
    inertia(0, 0) = 1.0f;
    inertia(1, 1) = 0.01f;
    const std::uint64_t dof = world.add_island({inertia}, true);
    world.d[dof] = 0.5f;
    world.damping.push_back({world.islands.size() - 1, 0, 0.2f, {{0, 1.0f}, {1, -0.5f}}});
    world.f[dof + 1] = 3.0f;
    world.v[dof + 1] = 0.4f;
    const std::uint64_t normal = world.uni.add(
        {{dof, wrist.lever}}, UniParams{.diag_scale = 1.05f, .inv_eff_mass_floor = 1.0f, .bias = -0.5f}, 2.0f);
    world.uni.add({{dof + 1, 0.05f}},
                  UniParams{.kind = 1, .normal_jacobi_index = normal, .friction_coefficient = 1.0f,
                            .compliance = 1e-3f, .lower = -kInf},
                  -0.1f);
  }
  IslandedDynamicSystem system;
  world.build(system);
  return system;
}

SolverParams params_for(SolverType type, SolverBackend backend, std::uint64_t iterations) {
  SolverParams params;
  params.max_iterations = iterations;
  params.tolerance = 1e-6f;
  params.relaxation = type == SolverType::PSOR ? 1.2f : 1.0f;
  params.solver_type = type;
  params.dt = 0.01f;
  params.backend = backend;
  return params;
}

struct GaussSeidelCase {
  SolverType type;
  SolverBackend backend;
  const char* name;
};

class ImmovableContact : public ::testing::TestWithParam<GaussSeidelCase> {};

INSTANTIATE_TEST_SUITE_P(GaussSeidelFamily, ImmovableContact,
                         ::testing::Values(GaussSeidelCase{SolverType::PGS, SolverBackend::Sparse, "PGSSparse"},
                                           GaussSeidelCase{SolverType::PGS, SolverBackend::Dense, "PGSDense"},
                                           GaussSeidelCase{SolverType::PVSOR, SolverBackend::Sparse, "PVSORSparse"},
                                           GaussSeidelCase{SolverType::PSOR, SolverBackend::Dense, "PSORDense"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Converged, Gauss–Seidel and Newton agree on every wrist: the same rows, the same
// solution. Cut to one sweep, they part, except where the island was handed over.
TEST_P(ImmovableContact, GoesToTheNewtonSolverUnchanged) {
  const auto [type, backend, name] = GetParam();
  for (const std::uint64_t iterations : {1, 100}) {
    IslandedDynamicSystem swept = built_world();
    swept.solve(params_for(type, backend, iterations), nullptr);
    IslandedDynamicSystem newton = built_world();
    newton.solve(params_for(SolverType::Newton, backend, iterations), nullptr);
    for (std::size_t k = 0; k < std::size(kWrists); ++k) {
      const std::uint64_t normal = 2 * k;
      const std::string label = std::string(kWrists[k].name) + ", iterations " + std::to_string(iterations);
      if (kWrists[k].immovable) {
        for (const std::uint64_t i : {2 * k, 2 * k + 1}) {
          EXPECT_EQ(swept.v[i], newton.v[i]) << label;
          EXPECT_EQ(swept.acceleration[i], newton.acceleration[i]) << label;
          EXPECT_EQ(swept.lambda[i], newton.lambda[i]) << label;
        }
      } else if (iterations == 1) {
        EXPECT_NE(swept.lambda[normal], newton.lambda[normal]) << label;
      } else {
        EXPECT_NEAR(swept.lambda[normal], newton.lambda[normal], 1e-4f * newton.lambda[normal]) << label;
        EXPECT_NEAR(swept.v[normal], newton.v[normal], 1e-4f * std::fabs(newton.v[normal])) << label;
      }
    }
  }
}

}  // namespace
