#pragma once

// Compile step: the scene's keyframes become the `KeyFrames` module.

#include "tarven_utils/type_name.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim_hl::compile::linktree {

/// Depends on `CompileLinkTree` (to check lengths against the low-level scene); adds
/// `KeyFrames`. A keyframe whose `dof_pos` is longer than the model's DOF positions
/// or whose `dof_vel` is longer than its DOF velocities fails with `InvalidScene`
/// "Keyframe {} has {} dof_pos values but the model has {}" (resp. "dof_vel"), the
/// keyframe given as its quoted name or as "#<index>" when unnamed. Shorter and
/// empty lists are kept.
class CompileKeyFrames final : public vsd2model::PluginBase<CompileKeyFrames> {
public:
  std::vector<vsd2model::PluginDependency> deps() const override;
  vsd2model::BuildResult build(vsd2model::BuildContext& context) override;
};

}  // namespace tarvensim_hl::compile::linktree

TARVEN_TYPE_NAME(tarvensim_hl::compile::linktree::CompileKeyFrames,
                 "tarvensim_hl::compile::linktree::CompileKeyFrames");
