#pragma once

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim_tendon::builder {

/// Compile step of the scene's joint tendons, after the link tree. Adds
/// `TendonModel` and `ApparentTendonModel` (both empty without tendons) and, when
/// the scene has a tendon, registers the spring-force, constraint and damper
/// plug-ins and the stage `UpdateTendonKinematics` (after `ForwardKinematic`,
/// before explicit forces, implicit damping and constraint building).
///
/// Per tendon t, in scene order:
/// - nodes: each named joint's (dof_pos_start, dof_vel_start, weight), nodes of
///   one joint merged into one whose weight is the sum, sorted by velocity index;
/// - friction loss F > 0: a friction-loss row record;
/// - a limit: an explicit `TendonLimitSpring` when its force model is degenerate
///   (d ≤ 0 and the impedance curve flat at d0 ≈ 0), else a constraint row with
///   the `Impedance` model;
/// - a spring (k, d) towards [lower, upper] (`Automatic` [0, 0], `Fixed` x [x, x],
///   `Range` [a, b]): for a range wider than 1e-6 a dead band, as a `ForceSpring`
///   row when d > 0 and as a `TendonLimitSpring` otherwise (a row with zero
///   damping would have infinite compliance); else a `TendonSpring` when k > 0 and
///   a `TendonDamper` when d > 0.
///
/// Refused (the compile fails), naming the tendon where a message has room for
/// it (`tendon "name"` or `tendon #index`):
/// - an unknown joint ("Joint name '{}' not found in the model") and a ball
///   joint ("only 1-dof joint is supported in joint tendon");
/// - a non-finite node weight;
/// - a rest or limit range with a NaN bound or lower > upper ("Range lower bound
///   must be less than or equal to upper bound: [lower, upper]");
/// - a limit or friction row without any merged weight above 1e-4 ("Failed to
///   push tendon limit constraint: …" / "Failed to push tendon frictionloss
///   constraint: …"), so that no step ever meets a row it cannot push;
/// - a force model with a non-finite value or an impedance curve the step could
///   not evaluate ("Invalid force model of …"), and non-finite friction-loss
///   values ("Invalid friction loss of …").
class TendonModelBuilder final : public tarvensim_hl::vsd2model::PluginBase<TendonModelBuilder> {
public:
  /// `CompileLinkTree`.
  std::vector<tarvensim_hl::vsd2model::PluginDependency> deps() const override;
  tarvensim_hl::vsd2model::BuildResult build(tarvensim_hl::vsd2model::BuildContext& context) override;
};

}  // namespace tarvensim_tendon::builder

TARVEN_TYPE_NAME(tarvensim_tendon::builder::TendonModelBuilder, "tarvensim_tendon::builder::TendonModelBuilder");
