#include "tarvensim_collision/low/model/chain_dofs.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/pipeline/constraints/jacobian/link_linear_constraint_jacobi.hpp"
#include "tarvensim_core/utils/link_traversal_path.hpp"

namespace tarvensim_collision::low::model {

void ChainDofs::link_out_of_range(std::uint64_t link) const {
  tarven_utils::fault(fmt::format("link index {} out of range ({})", link, offsets.size() - 1));
}

ChainDofs chain_dofs(const tarvensim_core::model::scene::LowPhyScene& scene) {
  ChainDofs table;
  table.offsets.reserve(scene.links.size() + 1);
  tarvensim_core::utils::LinkTraversalPath path;
  for (std::uint64_t link = 0; link < scene.links.size(); ++link) {
    path.rebuild_from(scene.links, link, false);
    const auto start = static_cast<std::ptrdiff_t>(table.dofs.size());
    tarvensim_core::pipeline::constraints::jacobian::append_path_dofs(scene, path, table.dofs);
    // A chain lists each degree of freedom once; ascending (as the scene numbers
    // them from the root down, the usual case, or sorted here), two chains' lists
    // merge into a contact's columns.
    std::sort(table.dofs.begin() + start, table.dofs.end());
    table.offsets.push_back(table.dofs.size());
  }
  return table;
}

}  // namespace tarvensim_collision::low::model
