/*
 * Lists the links from a start link up through its parents, start first; link 0, the world, ends
 * the walk and is listed only on request.
 */
#include "tarvensim_core/utils/link_traversal_path.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::utils {

void LinkTraversalPath::rebuild_from(std::span<const model::link::Link> scene_links, std::uint64_t start,
                                     bool include_world) {
  links.clear();
  std::uint64_t link = start;
  while (true) {
    // Tested on every turn, so a bad parent index faults as a bad start does.
    if (link >= scene_links.size()) {
      tarven_utils::fault(fmt::format("link index {} out of range ({})", link, scene_links.size()));
    }
    if (link == 0) {
      if (include_world) links.push_back(0);
      return;
    }
    links.push_back(link);
    const std::optional<std::uint64_t>& parent = scene_links[link].parent;
    if (!parent) return;
    link = *parent;
  }
}

}  // namespace tarvensim_core::utils
