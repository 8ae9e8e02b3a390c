#pragma once

// Compile step: the scene's body/link/joint/geometry tree becomes the named model,
// the low-level multibody scene and the per-link and per-joint tables.

#include "tarven_utils/type_name.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim_hl::compile::linktree {

/// Depends on `CompileSolverOptions`. Adds, in order: `ApparentModel`,
/// `ApparentLinkInertias`, `LowPhyScene`, `LinkInertias`, `InitialLinkWorldPoses`,
/// `SubtreeModel`, `JointArmatures`, `JointFrictionLosses`, `PhysMaterials`; on an
/// error none of them. Needs the model's `AssetSet<HField>` (fault "Data not found").
class CompileLinkTree final : public vsd2model::PluginBase<CompileLinkTree> {
public:
  std::vector<vsd2model::PluginDependency> deps() const override;
  vsd2model::BuildResult build(vsd2model::BuildContext& context) override;
};

}  // namespace tarvensim_hl::compile::linktree

TARVEN_TYPE_NAME(tarvensim_hl::compile::linktree::CompileLinkTree,
                 "tarvensim_hl::compile::linktree::CompileLinkTree");
