#include "app_framework/ecs/query.hpp"
#include "app_framework/pbr/view_meshes.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "render_toolkit/deferred/deferred_lighting.hpp"
#include "render_toolkit/ssao/settings.hpp"
#include "render_toolkit/ssgi/settings.hpp"

namespace render_toolkit::deferred {

using namespace app_framework;
using pbr::MeshPipelineKey;

namespace {

/// The lighting pipelines of the render world, one per distinct key.
struct DeferredLightingPipelines {
  pbr::SpecializedPipelines<DeferredLightingPipelineKey> pipelines;
};

}  // namespace

void prepare_deferred_lighting_pipelines(ecs::World& render) {
  const DeferredLightingLayout& layout = render.resource<DeferredLightingLayout>();
  auto& pipelines = render.init_resource<DeferredLightingPipelines>().pipelines;
  render::PipelineCache& cache = render::pipeline_cache(render);
  const auto queue = [&](const DeferredLightingPipelineKey& key) {
    return pipelines.specialize(key, [&](const DeferredLightingPipelineKey& k) {
      return cache.queue_render_pipeline(layout.specialize(k));
    });
  };
  for (auto [view, meshes] : ecs::query<std::tuple<ecs::Entity, pbr::ViewMeshes>>(render).items()) {
    if (!meshes.key.has(MeshPipelineKey::DEFERRED_PREPASS)) {
      render.remove<DeferredLightingPipeline>(view);
      continue;
    }
    // The view's key (format, samples, prepasses, tonemapping and dither unless HDR,
    // environment map, fog, shadow filter) less what only mesh draws use.
    const MeshPipelineKey mesh{meshes.key.bits & ~MeshPipelineKey::ORDER_INDEPENDENT_TRANSPARENCY};
    const DeferredLightingPipelineKey key{mesh, render.has<ssgi::ScreenSpaceGlobalIllumination>(view),
                                          render.has<ssao::ScreenSpaceAmbientOcclusion>(view)};
    const render::CachedPipelineId plain = queue({mesh, false, false});
    render.insert(view, DeferredLightingPipeline{key.ssgi || key.ssao ? queue(key) : plain, plain, key.ssgi, key.ssao});
  }
}

}  // namespace render_toolkit::deferred
