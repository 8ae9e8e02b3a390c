#pragma once

#include "app_framework/app/sub_app.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/render/pipeline_cache.hpp"
#include "app_framework/render/view.hpp"

namespace app_framework::render {

/// The render sub-app, for the camera driver to run schedules by name.
struct RenderSubApp {
  app::SubApp* sub;
};

/// The pipelines that write a main texture into a target of another format or a part of it.
struct BlitPipeline {
  std::shared_ptr<BindGroupLayout> layout;
  std::shared_ptr<Sampler> sampler;
  SpecializedPipelines<TextureFormat> pipelines;
};

ViewUniforms make_view_uniforms(RenderDevice& device);
BlitPipeline make_blit_pipeline(RenderDevice& device);

void extract_cameras(ecs::World& render);
void prepare_view_targets(ecs::World& render);
void prepare_view_uniforms(ecs::World& render);
void drive_cameras(ecs::World& render);

}  // namespace app_framework::render
