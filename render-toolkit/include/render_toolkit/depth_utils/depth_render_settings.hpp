#pragma once

// The depth view: a camera carrying DepthRenderSettings (and the depth prepass) shows the
// depth of its prepass as grey, times `color_scale`, instead of its shaded image. The
// component is copied onto the camera's render twin and uploaded into a per-component
// uniform buffer each frame; after Core3dSet::PostProcess a full-screen pass writes the
// grey into the view target's other main texture (post_process_write), leaving the
// shaded one unread. Depth is reversed, so with a perspective camera a surface at
// distance d along the view axis shows near / d.
//
//   RenderStartup     init_depth_post_process_pipeline      DepthPostProcessPipeline
//   PrepareResources  prepare_depth_post_process_pipelines  DepthPostProcessPipelineId per view
//   Core3d            depth_post_process                    the pass
//
// A view whose pipeline still compiles, or without a prepass depth, keeps its image.

#include <map>
#include <memory>

#include "app_framework/app/app.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/cached_pipeline_id.hpp"
#include "app_framework/render/pipeline.hpp"
#include "app_framework/render/pipeline_cache.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/sampler.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::depth_utils {

/// On a camera; its GPU form is these 16 bytes (only `color_scale` is read).
struct DepthRenderSettings {
  float color_scale = 1.0f;
  float _padding_1 = 0.0f;
  float _padding_2 = 0.0f;
  float _padding_3 = 0.0f;
};
static_assert(sizeof(DepthRenderSettings) == 16);

/// The pipeline parts (render world, made at render start-up).
struct DepthPostProcessPipeline {
  /// "depth_post_process_bind_group_layout", fragment stage: 0 the prepass depth, 1 the
  /// sampler, 2 DepthRenderSettings (dynamic offset).
  std::shared_ptr<app_framework::render::BindGroupLayout> layout;
  /// Nearest filtering, clamped to the edge.
  std::shared_ptr<app_framework::render::Sampler> sampler;
  /// One pipeline per view target format.
  app_framework::render::SpecializedPipelines<app_framework::render::TextureFormat> pipelines;

  /// "depth_post_process_pipeline": the full-screen triangle and `depth_post_processing`
  /// into one target of `format`.
  app_framework::render::RenderPipelineDescriptor specialize(app_framework::render::TextureFormat format) const;
};

DepthPostProcessPipeline make_depth_post_process_pipeline(app_framework::render::RenderDevice& device);

/// The view's specialised pipeline (render world).
struct DepthPostProcessPipelineId {
  app_framework::render::CachedPipelineId id = 0;
};

class DepthPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace render_toolkit::depth_utils

TARVEN_TYPE_NAME(render_toolkit::depth_utils::DepthRenderSettings, "render_toolkit::depth_utils::DepthRenderSettings");
TARVEN_TYPE_NAME(render_toolkit::depth_utils::DepthPlugin, "render_toolkit::depth_utils::DepthPlugin");
