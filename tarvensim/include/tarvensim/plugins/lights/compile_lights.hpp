#pragma once

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim::plugins::lights {

/// Compile step that copies every scene light into the `Lights` module (present
/// already: fault "data already exists …"). Adds no stage and no instance data.
class CompileLights final : public tarvensim_hl::vsd2model::PluginBase<CompileLights> {
public:
  /// `CompileLinkTree`.
  std::vector<tarvensim_hl::vsd2model::PluginDependency> deps() const override;
  tarvensim_hl::vsd2model::BuildResult build(tarvensim_hl::vsd2model::BuildContext& context) override;
};

}  // namespace tarvensim::plugins::lights

TARVEN_TYPE_NAME(tarvensim::plugins::lights::CompileLights, "tarvensim::plugins::lights::CompileLights");
