#include "tarvensim_collision/low/model/chain_dofs.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/pipeline/constraints/jacobian/link_linear_constraint_jacobi.hpp"
#include "tarvensim_core/utils/link_traversal_path.hpp"

namespace tarvensim_collision::low::model {

void ChainDofs::link_out_of_range(std::uint64_t link) const {
  tarven_utils::fault(fmt::format("link index {} out of range ({})", link, lists.size()));
}

ChainDofs chain_dofs(const tarvensim_core::model::scene::LowPhyScene& scene) {
  using tarvensim_core::pipeline::constraints::jacobian::append_path_dofs;
  ChainDofs table;
  table.lists.reserve(scene.links.size());
  tarvensim_core::utils::LinkTraversalPath path;
  std::vector<std::uint64_t> own;
  for (std::uint64_t link = 0; link < scene.links.size(); ++link) {
    const std::optional<std::uint64_t>& parent = scene.links[link].parent;
    if (link > 0 && parent && *parent < link) {
      // The link's own degrees of freedom (its joint's, ascending) after its parent's list.
      path.links.assign(1, link);
      own.clear();
      append_path_dofs(scene, path, own);
      const ChainDofs::List above = table.lists[*parent];
      const bool above_ends_table = above.begin + above.size == table.dofs.size();
      if (above.size == 0 || (above_ends_table && (own.empty() || own.front() > table.dofs.back()))) {
        const std::uint64_t begin = above.size == 0 ? table.dofs.size() : above.begin;
        table.dofs.insert(table.dofs.end(), own.begin(), own.end());
        table.lists.push_back({begin, above.size + own.size()});
        continue;
      }
    }
    path.rebuild_from(scene.links, link, false);
    const std::uint64_t begin = table.dofs.size();
    append_path_dofs(scene, path, table.dofs);
    // A chain lists each degree of freedom once; ascending (as the scene numbers
    // them from the root down, the usual case, or sorted here), two chains' lists
    // merge into a contact's columns.
    std::sort(table.dofs.begin() + static_cast<std::ptrdiff_t>(begin), table.dofs.end());
    table.lists.push_back({begin, table.dofs.size() - begin});
  }
  return table;
}

}  // namespace tarvensim_collision::low::model
