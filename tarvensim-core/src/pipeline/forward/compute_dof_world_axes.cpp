#include "tarvensim_core/pipeline/forward/compute_dof_world_axes.hpp"

#include "pipeline/kept_small_result.hpp"
#include "tarvensim_core/algorithm/forward_kinematics.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::forward {

namespace {

/// The thread's last small model's axes (eight degrees of freedom at most), keyed by the
/// world transforms they were formed from.
using KeptAxes = KeptSmallResult<1, 48>;

// The transforms are compared as bytes: their type may hold no padding.
static_assert(sizeof(velkora_math::spatial::transform::PluckerTransform) == 12 * sizeof(float));

}  // namespace

void ComputeDofWorldAxes::run_with_mems(const StepContext& ctx,
                                        tarven_utils::mem::object::ObjectPoolsCell& pools) const {
  using data::kinematics::GlobalTransforms;
  using model::scene::LowPhyScene;

  DofWorldAxes* axes = ctx.world.try_get_mut<DofWorldAxes>();
  if (axes == nullptr) {
    ctx.world.insert(DofWorldAxes{});
    axes = ctx.world.try_get_mut<DofWorldAxes>();
  }
  auto [scene, transforms] = query::query<const LowPhyScene&, const GlobalTransforms&>(ctx.model.store(), ctx.world);
  const auto compute = [&] { algorithm::forward_kinematics::compute_world_dof_axes(scene, transforms, *axes); };
  const KeptAxes::Key key{bytes_of(transforms.transforms)};
  // Six floats a degree of freedom, as the computation sizes them.
  const std::size_t size = 6 * scene.dof_axes.axes.size();
  // A model too large to record does not take the record out of the pools.
  if (!KeptAxes::fits(key, size)) {
    compute();
    return;
  }
  auto kept = tarven_utils::mem::object::ObjectPools::take<KeptAxes>(pools);
  replay_or_compute(*kept, ctx.model, key, size, axes->axes, compute);
}

}  // namespace tarvensim_core::pipeline::forward
