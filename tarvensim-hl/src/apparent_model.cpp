/*
 * Stores the collider range of each geom and derives the reverse table, from a low-level collider
 * back to its geom.
 */
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/model/absent_index.hpp"

namespace tarvensim_hl::model::apparent {

void ApparentModel::set_geom_low_maps(std::vector<collider::GeomLowMap> maps, std::uint64_t low_collider_count) {
  geom_low_maps = std::move(maps);
  // Every entry is reset first, so colliders that no geom claims read as kAbsentIndex.
  collider_to_geom.assign(low_collider_count, tarvensim_core::model::kAbsentIndex);
  for (std::uint64_t g = 0; g < geom_low_maps.size(); ++g) {
    const collider::GeomLowMap& map = geom_low_maps[g];
    // A geom with first_collider 3 and collider_count 2 fills entries 3 and 4.
    for (std::uint64_t j = map.first_collider; j < map.first_collider + map.collider_count; ++j) {
      if (j >= collider_to_geom.size()) {
        tarven_utils::fault(
            fmt::format("index out of bounds: the len is {} but the index is {}", collider_to_geom.size(), j));
      }
      collider_to_geom[j] = g;
    }
  }
}

}  // namespace tarvensim_hl::model::apparent
