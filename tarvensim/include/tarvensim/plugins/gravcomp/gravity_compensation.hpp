#pragma once

// Cancelling a chosen fraction of gravity on links that ask for it.

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim::plugins::gravcomp {

/// Each step, for every link j with gravity-compensation factor c ≠ 0 (negative
/// factors amplify gravity) that is not a mocap body, adds to the external force of
/// its carrying low-level link L the force holding c of its weight, applied at its
/// centre of mass:
///   f = m · Rᵀ(−c · g),  torque = com × f   (both in L's frame),
/// with g the world's effective gravity (zero when disabled, else the world's
/// override, else the model's) and com the link's centre of mass carried into L's
/// frame. The external-force flag is set every run, even when nothing is added.
struct ComputeGravityCompensation {
  void run(const tarvensim_core::pipeline::StepContext& ctx) const;
};

/// Compile step: when some link has a factor above 0, adds
/// `ComputeGravityCompensation` to the step graph after `ForwardKinematic` and
/// before `ComputeInertiaMatrixBiasForce`; otherwise leaves the graph alone.
class GravityCompensationPlugin final : public tarvensim_hl::vsd2model::PluginBase<GravityCompensationPlugin> {
public:
  /// `CompileLinkTree`.
  std::vector<tarvensim_hl::vsd2model::PluginDependency> deps() const override;
  tarvensim_hl::vsd2model::BuildResult build(tarvensim_hl::vsd2model::BuildContext& context) override;
};

}  // namespace tarvensim::plugins::gravcomp

TARVEN_TYPE_NAME(tarvensim::plugins::gravcomp::ComputeGravityCompensation,
                 "tarvensim::plugins::gravcomp::ComputeGravityCompensation");
TARVEN_TYPE_NAME(tarvensim::plugins::gravcomp::GravityCompensationPlugin,
                 "tarvensim::plugins::gravcomp::GravityCompensationPlugin");
