#pragma once

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim_conveyor {

/// Compile step of the scene's "tarvensim.conveyor" plug-in, after the contact
/// model. Without that plug-in entry it does nothing. Otherwise it reads every
/// instance (`ConveyorDesc::from_plug`) and makes one `ConveyorSurface` per
/// low-level collider of each conveyor link: the driving joint's low-level
/// index, the link's low-level index and the axis (normalised) and roller point
/// carried into that link's frame. It adds `ConveyorModel`, registers
/// `BuildConveyorConstraint` and the stage `ComputeSurfaceVels` (after
/// `CollisionStage`, before `UnionStage` and `BuildConstraints`), and switches
/// the contact model's surface velocities on when there is a surface.
///
/// Refused (the compile fails): a description error, an unknown joint ("Joint
/// name: '{}' not found in the model") or link ("Link id '{}' not found in the
/// model"), a link merged into a mocap body ("conveyor cannot be a mocap"), a
/// driving joint without exactly one degree of freedom or outside any
/// articulation, an axis of zero or non-finite length, a non-finite gain or
/// roller point, and a second conveyor on one link.
class ConveyorModelBuilder final : public tarvensim_hl::vsd2model::PluginBase<ConveyorModelBuilder> {
public:
  /// `ContactModelBuilder`.
  std::vector<tarvensim_hl::vsd2model::PluginDependency> deps() const override;
  tarvensim_hl::vsd2model::BuildResult build(tarvensim_hl::vsd2model::BuildContext& context) override;
};

}  // namespace tarvensim_conveyor

// Messages name the step by this path, spelled as existing callers match it.
TARVEN_TYPE_NAME(tarvensim_conveyor::ConveyorModelBuilder, "tarvensim_conveyor::ConvyorModelBuilder");
