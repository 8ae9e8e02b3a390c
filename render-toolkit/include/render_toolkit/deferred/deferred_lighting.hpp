#pragma once

// The deferred lighting pass of the 3-D views, in place of the framework's own (add
// PbrPlugin with add_default_deferred_lighting_plugin false): one full-screen triangle
// per view at depth depth_id / 255, lighting where the pass-id depth matches, from the
// g-buffer and the prepass depth, with the framework's lighting library. It adds:
//   SSGI  (the view has ScreenSpaceGlobalIllumination and SsgiLightingInputs): the SSGI
//         colour and visibility as diffuse and specular occlusion, the SSGI radiance ×
//         intensity, and the lit radiance into a second target for the next frame
//   SSAO  (ScreenSpaceAmbientOcclusion and SsaoLightingInput, without SSGI): the AO
//         visibility as diffuse and specular occlusion
// A view specialised for an effect whose inputs are not there yet (they come a few
// frames later) is lit with the pipeline without the effects.
//
//   main world    PbrDeferredLightingDepthId given to cameras with the deferred prepass
//                 (PostUpdate), copied to the render world and uploaded per view
//   RenderStartup init_deferred_lighting_layout: DeferredLightingLayout
//   Render        prepare_deferred_lighting_pipelines (PrepareResources): each view's
//                 DeferredLightingPipeline
//   Core3d        deferred_opaque_pass_3d_pbr_lighting (DeferredLighting): the pass
//                 "deferred_lighting", timed under that name

#include <cstdint>
#include <memory>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/pbr/mesh_pipeline.hpp"
#include "app_framework/pbr/mesh_pipeline_key.hpp"
#include "app_framework/pbr/pipelines_per_key.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/cached_pipeline_id.hpp"
#include "app_framework/render/pipeline.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::deferred {

/// The deferred lighting pass id whose materials a camera's pass lights (a camera
/// component; its GPU record is the one unsigned integer).
struct PbrDeferredLightingDepthId {
  std::uint32_t depth_id = 1;
};

struct DeferredLightingPipelineKey {
  app_framework::pbr::MeshPipelineKey mesh;
  bool ssgi = false;
  bool ssao = false;
  auto operator<=>(const DeferredLightingPipelineKey&) const = default;
};

/// The layouts of the lighting pipelines (a render-world resource):
///   group 0, 1  the mesh pipeline's view layouts
///   group 2     "deferred_lighting_layout": 0 the depth id (uniform, vertex and fragment),
///               1 the g-buffer, 2 the prepass depth
///   group 3     with SSGI "resolve_bind_group_layout": 0 the SSGI texture, 1 the AO
///               texture, 2 the view's SSGI settings (uniform, dynamic offset, 64 bytes);
///               with SSAO only "ssao_bind_group_layout": 0 the AO texture
struct DeferredLightingLayout {
  app_framework::pbr::MeshPipeline mesh_pipeline;
  std::shared_ptr<app_framework::render::BindGroupLayout> bind_group_layout_2;
  std::shared_ptr<app_framework::render::BindGroupLayout> resolve_layout;
  std::shared_ptr<app_framework::render::BindGroupLayout> ssao_layout;

  /// The pipeline "deferred_lighting_pipeline" for `key`: the fragment stage's SSGI and
  /// SSAO defs and the key's shadow filter constants; the view's colour format (and with
  /// SSGI an Rgba16Float radiance target beside it); the pass-id depth (Depth16Unorm)
  /// tested Equal, not written.
  app_framework::render::RenderPipelineDescriptor specialize(const DeferredLightingPipelineKey& key) const;
};

/// The view's lighting pipeline (a render-world component, made each frame), and the one
/// without SSGI and SSAO for frames in which the effects' inputs are missing.
struct DeferredLightingPipeline {
  app_framework::render::CachedPipelineId pipeline_id = 0;
  app_framework::render::CachedPipelineId plain_pipeline_id = 0;
  bool ssgi = false, ssao = false;
};

/// What the SSGI effect hands the lighting pass of a view (render world): group 3 on the
/// resolve layout, the dynamic offset of the view's SSGI settings in it, and the texture
/// the lit radiance is written to.
struct SsgiLightingInputs {
  std::shared_ptr<app_framework::render::BindGroup> resolve_bind_group;
  std::uint32_t settings_offset = 0;
  std::shared_ptr<app_framework::render::TextureView> prev_radiance;
};

/// What the SSAO effect hands the lighting pass of a view: group 3 on the SSAO layout.
struct SsaoLightingInput {
  std::shared_ptr<app_framework::render::BindGroup> bind_group;
};

class DeferredPbrLightingPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

void insert_deferred_lighting_pass_id_component(app_framework::ecs::World& main);
void init_deferred_lighting_layout(app_framework::ecs::World& render);
void prepare_deferred_lighting_pipelines(app_framework::ecs::World& render);
void deferred_opaque_pass_3d_pbr_lighting(app_framework::ecs::World& render);

}  // namespace render_toolkit::deferred

TARVEN_TYPE_NAME(render_toolkit::deferred::PbrDeferredLightingDepthId, "render_toolkit::deferred::PbrDeferredLightingDepthId");
TARVEN_TYPE_NAME(render_toolkit::deferred::DeferredLightingLayout, "render_toolkit::deferred::DeferredLightingLayout");
TARVEN_TYPE_NAME(render_toolkit::deferred::DeferredPbrLightingPlugin, "render_toolkit::deferred::DeferredPbrLightingPlugin");
