#pragma once

// Compile step: the run-time table the collision code reads for the cooked shapes.

#include "tarven_utils/type_name.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim_hl::compile::sdf {

/// Depends on `CompileLinkTree`; stores `RuntimeSdfOctreeBounds` built from the cooked
/// artifacts of the build context. Never fails.
class CompileRuntimeSdfOctreeBounds final : public vsd2model::PluginBase<CompileRuntimeSdfOctreeBounds> {
public:
  std::vector<vsd2model::PluginDependency> deps() const override;
  vsd2model::BuildResult build(vsd2model::BuildContext& context) override;
};

}  // namespace tarvensim_hl::compile::sdf

TARVEN_TYPE_NAME(tarvensim_hl::compile::sdf::CompileRuntimeSdfOctreeBounds, "tarvensim_hl::compile::sdf::CompileRuntimeSdfOctreeBounds");
