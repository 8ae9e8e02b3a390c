#pragma once

// Compile step: every site of the scene into `SiteModel`.

#include "tarven_utils/type_name.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim_sites::builder {

/// Depends on `CompileWorldBound`: collects the sites, widens `WorldBound` to
/// every site's initial position and adds `SiteModel`.
class CompileSites final : public tarvensim_hl::vsd2model::PluginBase<CompileSites> {
public:
  std::vector<tarvensim_hl::vsd2model::PluginDependency> deps() const override;
  tarvensim_hl::vsd2model::BuildResult build(tarvensim_hl::vsd2model::BuildContext& context) override;
};

}  // namespace tarvensim_sites::builder

TARVEN_TYPE_NAME(tarvensim_sites::builder::CompileSites, "tarvensim_sites::builder::CompileSites");
