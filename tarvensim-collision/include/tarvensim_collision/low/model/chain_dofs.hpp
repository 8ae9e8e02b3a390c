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
/// per contact. Memory: one entry per degree of freedom of every link's chain,
/// the sum of the chains' lengths (quadratic in the depth of a serial chain).
class ChainDofs final : public tarvensim_core::anyset::Storable<ChainDofs, tarvensim_core::plugin::Module> {
public:
  /// The list of `link`; faults with "link index {link} out of range ({count})".
  std::span<const std::uint64_t> of(std::uint64_t link) const {
    if (link >= offsets.size() - 1) link_out_of_range(link);
    return std::span(dofs).subspan(offsets[link], offsets[link + 1] - offsets[link]);
  }

  /// Link l's list is dofs[offsets[l] … offsets[l + 1]); one offset more than links.
  std::vector<std::uint64_t> offsets{0};
  std::vector<std::uint64_t> dofs;

private:
  [[noreturn]] void link_out_of_range(std::uint64_t link) const;
};

/// The lists of the scene's links; faults on a link or joint index outside the scene.
ChainDofs chain_dofs(const tarvensim_core::model::scene::LowPhyScene& scene);

}  // namespace tarvensim_collision::low::model

TARVEN_TYPE_NAME(tarvensim_collision::low::model::ChainDofs, "tarvensim_collision::low::model::ChainDofs");
