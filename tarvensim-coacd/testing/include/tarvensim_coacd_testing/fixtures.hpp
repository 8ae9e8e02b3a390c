#pragma once

// Small inputs for the tests of the decomposition and of the cooking built on it.

#include <array>

#include <Eigen/Core>
#include <velkora_scene_descriptor/coacd.hpp>

namespace tarvensim_coacd_testing {

/// Corner i of the unit cube: bit 0 is x, bit 1 is y, bit 2 is z.
inline Eigen::Vector3f unit_cube_corner(int i) {
  return {static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), static_cast<float>((i >> 2) & 1)};
}

/// The unit cube's twelve triangles over `unit_cube_corner`, wound outward.
inline constexpr std::array<std::array<unsigned, 3>, 12> unit_cube_faces{{{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
                                                                         {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                                                                         {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}}};

/// Decomposition settings small enough for a test to run in well under a second.
inline velkora_scene_descriptor::coacd::CoACDConfig small_search() {
  velkora_scene_descriptor::coacd::CoACDConfig config;
  config.sample_resolution = 500;
  config.mcts_nodes = 5;
  config.mcts_iteration = 2;
  return config;
}

}  // namespace tarvensim_coacd_testing
