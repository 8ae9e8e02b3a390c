// A world that is one long chain has its island's one block in double precision read where
// the inertia stage keeps the mass matrix, not copied into the islanded system; a world of
// several chains, whose blocks lie apart, keeps its own copy of each.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "build_run.hpp"
#include "tarvensim_core/pipeline/inertia_force/inertia_matrix_bias_force.hpp"

namespace {

using build_run::BuildRun;
using step_fixtures::LinkDesc;
using tarvensim_core::pipeline::inertia_force::InertiaMatrixBiasForce;

/// `chains` chains of `links` hinges each, every chain hanging from the world.
build_run::Model chains_model(std::uint64_t chains, std::uint64_t links) {
  step_fixtures::LowPhySceneBuilder builder{step_fixtures::Options{}};
  std::uint64_t link = 0;
  for (std::uint64_t c = 0; c < chains; ++c) {
    for (std::uint64_t k = 0; k < links; ++k) {
      LinkDesc hinge = step_fixtures::pendulum_link(k == 0 ? 0 : link, 1.0f, 0.1f);
      if (k > 0) hinge.joint_frame = low_scene_fixtures::offset_frame({0.1f, 0, 0});
      builder.add_link(hinge);
      ++link;
    }
  }
  return step_fixtures::scene_model(step_fixtures::finished(std::move(builder)), step_fixtures::Options{});
}

struct Case {
  std::string name;
  std::uint64_t chains;
  bool in_place;
};

class MassMatrixInPlace : public ::testing::TestWithParam<Case> {};

TEST_P(MassMatrixInPlace, TheSystemReadsTheMatrixOrItsOwnCopyOfTheSameValues) {
  const Case& c = GetParam();
  BuildRun run(chains_model(c.chains, 40));
  for (int step = 0; step < 2; ++step) {
    run.run();
    const auto& matrix = run.world.get<InertiaMatrixBiasForce>().inertia_matrix_in_double;
    const auto& system = run.system();
    ASSERT_FALSE(matrix.empty());
    const std::span<const double> in_place = system.inertia_values_in_double_in_place;
    if (c.in_place) {
      EXPECT_TRUE(system.inertia_values_in_double.empty()) << "step " << step;
      EXPECT_EQ(in_place.data(), matrix.data()) << "step " << step;
      EXPECT_EQ(in_place.size(), matrix.size()) << "step " << step;
    } else {
      EXPECT_TRUE(in_place.empty()) << "step " << step;
      // Each chain's block is its own 40 × 40 part of the matrix, in the same order.
      EXPECT_EQ(system.inertia_values_in_double, matrix) << "step " << step;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Worlds, MassMatrixInPlace,
                         ::testing::Values(Case{"OneChain", 1, true}, Case{"TwoChains", 2, false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
