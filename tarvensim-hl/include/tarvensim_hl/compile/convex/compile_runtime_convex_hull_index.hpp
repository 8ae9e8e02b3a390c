#pragma once

// Compile step: the run-time table the collision code reads for the cooked shapes.

#include "tarven_utils/type_name.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim_hl::compile::convex {

/// Depends on `CompileLinkTree`; stores `RuntimeConvexHullIndex` built from the cooked
/// artifacts of the build context. Never fails.
class CompileRuntimeConvexHullIndex final : public vsd2model::PluginBase<CompileRuntimeConvexHullIndex> {
public:
  std::vector<vsd2model::PluginDependency> deps() const override;
  vsd2model::BuildResult build(vsd2model::BuildContext& context) override;
};

}  // namespace tarvensim_hl::compile::convex

TARVEN_TYPE_NAME(tarvensim_hl::compile::convex::CompileRuntimeConvexHullIndex, "tarvensim_hl::compile::convex::CompileRuntimeConvexHullIndex");
