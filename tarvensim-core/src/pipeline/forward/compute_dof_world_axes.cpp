#include "tarvensim_core/pipeline/forward/compute_dof_world_axes.hpp"

#include "tarvensim_core/algorithm/forward_kinematics.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::forward {

void ComputeDofWorldAxes::run(const StepContext& ctx) const {
  using data::kinematics::GlobalTransforms;
  using model::scene::LowPhyScene;

  DofWorldAxes* axes = ctx.world.try_get_mut<DofWorldAxes>();
  if (axes == nullptr) {
    ctx.world.insert(DofWorldAxes{});
    axes = ctx.world.try_get_mut<DofWorldAxes>();
  }
  auto [scene, transforms] = query::query<const LowPhyScene&, const GlobalTransforms&>(ctx.model.store(), ctx.world);
  algorithm::forward_kinematics::compute_world_dof_axes(scene, transforms, *axes);
}

}  // namespace tarvensim_core::pipeline::forward
