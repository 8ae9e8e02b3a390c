#pragma once

#include <cstdint>
#include <vector>

#include "tarvensim_core/model/articulation/articulation.hpp"

namespace tarvensim_core::model::articulation {

/// The articulations of a scene and the map from links to them.
struct ArticulationSet {
  std::vector<Articulation> articulations;
  /// Per link, its articulation; absent for the world link.
  std::vector<std::uint64_t> link_articulation;
  /// Σ dof_count² over all articulations: the length of the packed mass-matrix buffer.
  std::uint64_t mass_matrix_size = 0;

  /// No articulation, one absent entry per link, mass_matrix_size 0.
  void reset(std::uint64_t link_count);
};

}  // namespace tarvensim_core::model::articulation
