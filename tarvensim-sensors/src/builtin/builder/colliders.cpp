/*
 * Lists the low-level colliders behind a geometry, a link or a whole subtree, each function
 * building on the one before it. They append to `out` without clearing it, so results can be
 * accumulated.
 */
#include "tarvensim_sensors/builtin/builder/colliders.hpp"

namespace tarvensim_sensors::builtin::builder {

void append_geom_colliders(const tarvensim_hl::model::apparent::ApparentModel& apparent, std::uint64_t geom,
                           std::vector<std::uint64_t>& out) {
  const auto& map = apparent.geom_low_maps.at(geom);
  // A geometry's colliders are numbered consecutively: first 5 with count 3 appends 5, 6 and 7,
  // and count 0 appends nothing.
  for (std::uint64_t c = 0; c < map.collider_count; ++c) out.push_back(map.first_collider + c);
}

void append_link_colliders(const tarvensim_hl::model::apparent::ApparentModel& apparent, std::uint64_t link,
                           std::vector<std::uint64_t>& out) {
  for (const std::uint64_t geom : apparent.links.at(link).geoms) append_geom_colliders(apparent, geom, out);
}

void append_subtree_colliders(const tarvensim_hl::model::apparent::ApparentModel& apparent, std::uint64_t link,
                              std::vector<std::uint64_t>& out) {
  // An explicit stack, children pushed in reverse so that they pop in list order.
  std::vector<std::uint64_t> pending{link};
  while (!pending.empty()) {
    const std::uint64_t next = pending.back();
    pending.pop_back();
    // Parents come before their children. If link 0 has children 1 and 2, and 1 has child 3, the
    // order is 0, 1, 3, 2.
    append_link_colliders(apparent, next, out);
    const auto& children = apparent.links.at(next).children;
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

}  // namespace tarvensim_sensors::builtin::builder
