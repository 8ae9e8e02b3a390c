#pragma once

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_core::model::subtree {

/// Per link, the mass of the link and all its descendants. Entry 0 is the total
/// mass of all links (the world link's own mass is not counted).
class SubtreeModel final : public anyset::Storable<SubtreeModel, plugin::Module> {
public:
  /// Accumulates from the last link to link 1, each into its parent. Needs one
  /// inertia per link; a non-world link without parent faults with "parent must exist".
  SubtreeModel(const scene::LowPhyScene& scene, const link::LinkInertias& link_inertias);

  std::vector<float> subtree_masses;
};

}  // namespace tarvensim_core::model::subtree

TARVEN_TYPE_NAME(tarvensim_core::model::subtree::SubtreeModel, "tarvensim_core::model::subtree::SubtreeModel");
