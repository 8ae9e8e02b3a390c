#pragma once

#include <expected>
#include <string>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim/plugins/gaussian_splat/model.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"
#include "velkora_scene_descriptor/multibody/hierarchy.hpp"

namespace tarvensim::plugins::gaussian_splat::builder {

/// Compile step that stores every splat with its parent link, and the cloud table
/// it was given, in `GaussianSplatModel`. Adds no stage and no instance data.
class CompileGaussianSplats final : public tarvensim_hl::vsd2model::PluginBase<CompileGaussianSplats> {
public:
  explicit CompileGaussianSplats(model::CloudTable clouds) : clouds_(std::move(clouds)) {}

  /// Visits the world's splats, then each link's (links in user link order); the
  /// first whose asset is not a key of `clouds` gives "Gaussian splat '{}'
  /// references unknown asset '{}'." (its name or "<unnamed>", the asset).
  static std::expected<void, std::string> validate_references(
      const velkora_scene_descriptor::multibody::hierarchy::Hierarchy& hierarchy, const model::CloudTable& clouds);

  /// `CompileLinkTree`.
  std::vector<tarvensim_hl::vsd2model::PluginDependency> deps() const override;
  /// A splat naming an unknown cloud faults with the message above (scenes with
  /// one are refused before compiling).
  tarvensim_hl::vsd2model::BuildResult build(tarvensim_hl::vsd2model::BuildContext& context) override;

private:
  model::CloudTable clouds_;
};

}  // namespace tarvensim::plugins::gaussian_splat::builder

TARVEN_TYPE_NAME(tarvensim::plugins::gaussian_splat::builder::CompileGaussianSplats,
                 "tarvensim::plugins::gaussian_splat::builder::CompileGaussianSplats");
