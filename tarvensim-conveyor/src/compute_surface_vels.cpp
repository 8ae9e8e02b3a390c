#include "tarvensim_conveyor/compute_surface_vels.hpp"

#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"
#include "tarvensim_conveyor/conveyor_model.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_conveyor {

void ComputeSurfaceVels::run(const tarvensim_core::pipeline::StepContext& ctx) const {
  const auto* model = ctx.model.store().try_get<ConveyorModel>();
  auto* pipeline = ctx.pipeline_data.data.try_get_mut<tarvensim_collision::low::data::ContactPipelineData>();
  if (model == nullptr || pipeline == nullptr) return;
  // The entries describe this step's contacts only: whatever a previous step
  // left unconsumed is dropped rather than mixed in.
  pipeline->surface_vels.clear();
  const auto& scene = tarvensim_core::query::query<const tarvensim_core::model::scene::LowPhyScene&>(ctx.model.store());
  model->surfaces.build_surface_vels(scene, std::as_const(ctx.world), *pipeline);
}

}  // namespace tarvensim_conveyor
