/*
 * Climbs from a collider's geom to the tree root to find the highest link with self-collision
 * disabled.
 */
#include "tarvensim_hl/model/self_collision_root.hpp"

#include "index_check.hpp"

namespace tarvensim_hl::model::apparent {

std::optional<std::uint64_t> self_collision_root(const ApparentModel& apparent, std::uint64_t collider) {
  const ApparentGeometry& geom = at_checked(apparent.geoms, at_checked(apparent.collider_to_geom, collider));
  std::optional<std::uint64_t> root;
  for (std::optional<std::uint64_t> link = geom.owner; link;) {
    const ApparentLink& current = at_checked(apparent.links, *link);
    // Later matches overwrite earlier ones: climbing 5, 3, 2, 0 with flags on 5 and 2 gives 2. No
    // owner or no flag gives an empty result.
    if (current.disable_self_collision) root = link;
    link = current.parent;
  }
  return root;
}

}  // namespace tarvensim_hl::model::apparent
