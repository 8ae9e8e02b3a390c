#include "tarvensim_core/pipeline/forward/forward_kinematic.hpp"

#include "tarvensim_core/algorithm/forward_kinematics.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::forward {

void ForwardKinematic::run(const StepContext& ctx) const {
  using data::kinematics::DofKinematics;
  using data::kinematics::GlobalTransforms;
  using data::kinematics::LinkKinematics;
  using model::scene::LowPhyScene;

  auto [scene, links, dof, transforms] =
      query::query<const LowPhyScene&, LinkKinematics&, const DofKinematics&, GlobalTransforms&>(ctx.model.store(),
                                                                                               ctx.world);
  algorithm::forward_kinematics::forward_kinematics(scene, links, transforms, dof);
}

}  // namespace tarvensim_core::pipeline::forward
