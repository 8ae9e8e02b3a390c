#pragma once

// Compile step: the axis-aligned box of the scene in its initial pose.

#include <Eigen/Core>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_hl/model/world_bound.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"
#include "velkora_scene_descriptor/others.hpp"

namespace tarvensim_hl::compile::worldbound {

/// The world bound of a model holding `ApparentModel`, `LowPhyScene` and
/// `InitialLinkWorldPoses` ("Data not found: ..." without one):
/// the origin, every geometry's placed collider boxes (infinite planes and
/// unbounded colliders skipped) and every link origin but the first; then centre
/// c and half-extent e = max(half size, 0.5) per axis, with the statistic's centre
/// and extent taking the place of c and e where given.
model::WorldBound compute_world_bound(const tarvensim_core::model::Model& model,
                                      const velkora_scene_descriptor::others::SceneStatistic& statistic);

/// Depends on `CompileRuntimeConvexHullIndex` and `CompileRuntimeSdfOctreeBounds`
/// (cooked shapes have bounds only through them); adds `WorldBound`.
class CompileWorldBound final : public vsd2model::PluginBase<CompileWorldBound> {
public:
  std::vector<vsd2model::PluginDependency> deps() const override;
  vsd2model::BuildResult build(vsd2model::BuildContext& context) override;
};

}  // namespace tarvensim_hl::compile::worldbound

TARVEN_TYPE_NAME(tarvensim_hl::compile::worldbound::CompileWorldBound,
                 "tarvensim_hl::compile::worldbound::CompileWorldBound");
