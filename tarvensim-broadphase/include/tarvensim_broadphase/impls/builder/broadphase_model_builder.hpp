#pragma once

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim_broadphase::impls::builder {

/// Compiles the broad phase once per model: `BroadPhaseModel` with the scene's
/// ignore pairs, the BVH algorithm with the filters the model needs, and the
/// stages BroadPhase (after ForwardKinematic) and BroadPhaseReportStage (after
/// BroadPhase) in the step graph and the kinematics-only graph.
///
/// The only compile error is an unknown link name in the ignore list:
/// "invalid link id: {name}".
class BroadphaseModelBuilder final : public tarvensim_hl::vsd2model::PluginBase<BroadphaseModelBuilder> {
public:
  /// The run-time hull index and SDF octree bounds (and through them the link tree).
  std::vector<tarvensim_hl::vsd2model::PluginDependency> deps() const override;
  tarvensim_hl::vsd2model::BuildResult build(tarvensim_hl::vsd2model::BuildContext& ctx) override;
};

}  // namespace tarvensim_broadphase::impls::builder

TARVEN_TYPE_NAME(tarvensim_broadphase::impls::builder::BroadphaseModelBuilder,
                 "tarvensim_broadphase::impls::builder::BroadphaseModelBuilder");
