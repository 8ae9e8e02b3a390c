#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/model/collider/collider.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim_collision::builder {

/// The warning for a scene whose SDF colliders meet shapes the SDF pair tester
/// does not support (ellipsoids, infinite planes, height fields, convex hulls):
/// none unless both kinds are present. It names the SDF count S, the other
/// shapes' counts by name ("ConvexHull=1, Ellipsoid=1", in name order) and the
/// pair upper bound S × (their sum).
std::optional<std::string> unsupported_sdf_pairs_warning(
    std::span<const tarvensim_core::model::collider::Collider> colliders);

/// Compile step of the contact pipeline. After the broad-phase builder it adds
/// `ContactModel` (friction from the scene's `friction_model`), `CollisionOptions`,
/// `InertialParents` and `ComplexLowCollisionShapes`, registers the "contact" constraint plug-in
/// and adds the stages: `CollisionStage` after `BroadPhase` in the step and
/// forward-kinematics graphs (with `UnionStage` and `BuildExplicitForce` after
/// it), `ComputeContactForces` after `SolveConstraints`, `ContactReportStage`
/// after `ComputeContactForces`.
///
/// Refused: `friction_model` above 5 ("Friction model does not allowed more than
/// 5!") and the cone model 1, which no step can solve ("Cone Friction model not
/// complete yet!").
class ContactModelBuilder final : public tarvensim_hl::vsd2model::PluginBase<ContactModelBuilder> {
public:
  std::vector<tarvensim_hl::vsd2model::PluginDependency> deps() const override;
  tarvensim_hl::vsd2model::BuildResult build(tarvensim_hl::vsd2model::BuildContext& context) override;
};

}  // namespace tarvensim_collision::builder

TARVEN_TYPE_NAME(tarvensim_collision::builder::ContactModelBuilder, "tarvensim_collision::builder::ContactModelBuilder");
