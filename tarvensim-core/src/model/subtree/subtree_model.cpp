#include "tarvensim_core/model/subtree/subtree_model.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::model::subtree {

SubtreeModel::SubtreeModel(const scene::LowPhyScene& scene, const link::LinkInertias& link_inertias) {
  const std::size_t n = scene.links.size();
  if (link_inertias.inertias.size() < n) {
    tarven_utils::fault(fmt::format("{} link inertias for {} links", link_inertias.inertias.size(), n));
  }
  subtree_masses.assign(n, 0.0f);
  // Children come after their parents, so a link's entry is complete when it is
  // added to its parent's.
  for (std::size_t i = n; i-- > 1;) {
    subtree_masses[i] += link_inertias.inertias[i].mass;
    const std::optional<std::uint64_t>& parent = scene.links[i].parent;
    if (!parent) tarven_utils::fault("parent must exist");
    if (*parent >= n) tarven_utils::fault(fmt::format("parent link index {} out of range ({})", *parent, n));
    subtree_masses[*parent] += subtree_masses[i];
  }
}

}  // namespace tarvensim_core::model::subtree
