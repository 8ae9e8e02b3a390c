#pragma once

// The render world's TAA pipeline parts, made once at render start-up.

#include <memory>

#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/pipeline.hpp"
#include "app_framework/render/pipeline_cache.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/sampler.hpp"
#include "render_toolkit/taa/temporal_anti_aliasing.hpp"

namespace render_toolkit::taa {

struct TaaPipeline {
  /// "taa_bind_group_layout", fragment stage: 0 the view target, 1 the history, 2 the
  /// motion vectors, 3 the depth, 4 the nearest sampler, 5 the linear sampler.
  std::shared_ptr<app_framework::render::BindGroupLayout> layout;
  /// "taa_nearest_sampler" and "taa_linear_sampler" (linear within a mip), both clamped
  /// to the edge.
  std::shared_ptr<app_framework::render::Sampler> nearest_sampler;
  std::shared_ptr<app_framework::render::Sampler> linear_sampler;
  app_framework::render::SpecializedPipelines<TaaPipelineKey> pipelines;

  /// "taa_pipeline": the full-screen triangle and the `taa` shader with TONEMAP for hdr
  /// and RESET for reset, two targets of the key's format (the view, the history).
  app_framework::render::RenderPipelineDescriptor specialize(const TaaPipelineKey& key) const;
};

TaaPipeline make_taa_pipeline(app_framework::render::RenderDevice& device);

}  // namespace render_toolkit::taa
