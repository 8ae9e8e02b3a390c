#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_collision::low::model {

/// Every link's chain degrees of freedom, ascending: those of the joints from the
/// link up to the root, the columns a contact row has on the link's side (none for
/// the world link). Every contact row asks for them and they depend on the link
/// tree only, so they are listed once per model instead of walking both chains
/// per contact. A link whose degrees of freedom all follow its parent's list, that
/// list ending the table, extends it in place: the lists overlap, and a serial chain
/// takes one entry per degree of freedom, not the sum of its chains' lengths.
class ChainDofs final : public tarvensim_core::anyset::Storable<ChainDofs, tarvensim_core::plugin::Module> {
public:
  /// Where one link's list is in `dofs`.
  struct List {
    std::uint64_t begin = 0;
    std::uint64_t size = 0;
  };

  /// The list of `link`; faults with "link index {link} out of range ({count})".
  std::span<const std::uint64_t> of(std::uint64_t link) const {
    if (link >= lists.size()) link_out_of_range(link);
    return std::span(dofs).subspan(lists[link].begin, lists[link].size);
  }

  /// One list per link.
  std::vector<List> lists;
  std::vector<std::uint64_t> dofs;

private:
  [[noreturn]] void link_out_of_range(std::uint64_t link) const;
};

/// The lists of the scene's links; faults on a link or joint index outside the scene.
ChainDofs chain_dofs(const tarvensim_core::model::scene::LowPhyScene& scene);

}  // namespace tarvensim_collision::low::model

TARVEN_TYPE_NAME(tarvensim_collision::low::model::ChainDofs, "tarvensim_collision::low::model::ChainDofs");
