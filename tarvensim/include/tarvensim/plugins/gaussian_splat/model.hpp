#pragma once

// The scene's Gaussian splats, as renderers read them from a compiled model.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/module.hpp"
#include "velkora_scene_descriptor/gaussian_splat.hpp"

namespace tarvensim::plugins::gaussian_splat::model {

using CloudTable = std::map<std::string, velkora_scene_descriptor::gaussian_splat::GaussianCloudSpec>;

/// A placed splat with the link it hangs on (absent: the world); its pose stays
/// relative to that parent.
struct SplatEntry {
  /// User link index of the parent link.
  std::optional<std::uint64_t> link;
  velkora_scene_descriptor::gaussian_splat::GaussianSplat splat;
};

/// Every splat of the scene (the world's first, in scene order, then each link's,
/// links in user link order) and the scene's Gaussian-cloud table they name.
class GaussianSplatModel final
    : public tarvensim_core::anyset::Storable<GaussianSplatModel, tarvensim_core::plugin::Module> {
public:
  GaussianSplatModel() = default;
  GaussianSplatModel(std::vector<SplatEntry> splats, CloudTable clouds)
      : splats(std::move(splats)), clouds(std::move(clouds)) {}

  std::vector<SplatEntry> splats;
  CloudTable clouds;
};

}  // namespace tarvensim::plugins::gaussian_splat::model

TARVEN_TYPE_NAME(tarvensim::plugins::gaussian_splat::model::GaussianSplatModel,
                 "tarvensim::plugins::gaussian_splat::model::GaussianSplatModel");
