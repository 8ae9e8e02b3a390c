#include "tarvensim_core/model/articulation/articulation_set.hpp"

#include "tarvensim_core/model/absent_index.hpp"

namespace tarvensim_core::model::articulation {

void ArticulationSet::reset(std::uint64_t link_count) {
  articulations.clear();
  link_articulation.assign(link_count, kAbsentIndex);
  mass_matrix_size = 0;
}

}  // namespace tarvensim_core::model::articulation
