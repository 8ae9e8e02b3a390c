/*
 * Finds each link's nearest ancestor that is not virtual by climbing over the virtual ones.
 */
#include "tarvensim_collision/low/model/inertial_parents.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_collision::low::model {

namespace {

using tarvensim_core::model::link::Link;

const Link& link_at(std::span<const Link> links, std::uint64_t index) {
  if (index >= links.size()) tarven_utils::fault(fmt::format("invalid link index {} ({})", index, links.size()));
  return links[index];
}

}  // namespace

InertialParents inertial_parents(std::span<const Link> links) {
  InertialParents table;
  table.parents.reserve(links.size());
  for (const Link& link : links) {
    std::optional<std::uint64_t> parent = link.parent;
    while (parent && link_at(links, *parent).is_virtual) parent = link_at(links, *parent).parent;
    // Entries follow link order, virtual links included. If link 2 hangs on virtual link 1 and
    // that on real link 0, link 2 gets 0; with no real ancestor the entry is empty.
    table.parents.push_back(parent);
  }
  return table;
}

}  // namespace tarvensim_collision::low::model
