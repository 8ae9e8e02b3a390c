#pragma once

// Linear depth of override views in Depth (or ColorDepth) mode: after the override pass
// drew the view's meshes into its override depth texture, a full-screen pass turns each
// texel's device depth into the distance along the view axis, |z_view|, into the R32Float
// `depth_image`:  z_view = (view_from_clip · (0, 0, depth, 1)).z / w.
// With the framework's reversed, infinite perspective a texel nothing covered (0) gives
// +inf; an orthographic view gives its far distance there.
//
// Render world: basic_render::prepare_override_depth_pipelines (PrepareMeshes) gives each
// such view its pipeline id; the conversion runs inside override_pass. The depth draw
// command of the override phase ("DrawDepth") binds groups 0–2 and the empty group 3.

#include <map>
#include <memory>
#include <optional>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/cached_pipeline_id.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/phase.hpp"
#include "app_framework/render/pipeline.hpp"
#include "app_framework/render/sampler.hpp"
#include "tarven_utils/type_name.hpp"

namespace basic_render {

/// The conversion pipeline's parts (render world, made at render start-up).
struct OverrideDepthPipeline {
  /// "depth_texture_layout": binding 0 the depth texture, 1 a non-filtering sampler.
  std::shared_ptr<app_framework::render::BindGroupLayout> depth_texture_layout;
  /// Group 0: the view uniforms' layout.
  std::shared_ptr<app_framework::render::BindGroupLayout> view_layout;
  std::shared_ptr<app_framework::render::Sampler> sampler;

  /// "Override Depth Conversion Pipeline": the full-screen triangle, the conversion
  /// shader, one R32Float target, no depth test.
  app_framework::render::RenderPipelineDescriptor specialize() const;
};

/// The conversion pipeline of each view in a depth mode, rebuilt every frame (view → id).
struct OverrideDepthPipelineIds {
  std::map<app_framework::ecs::Entity, app_framework::render::CachedPipelineId> views;
  /// Queued on first need; every view shares it.
  std::optional<app_framework::render::CachedPipelineId> pipeline;
};

/// The id of the override phase's depth draw command; faults with "Draw function {} not
/// found for {}" when DepthPlugin did not register it.
app_framework::render::DrawFunctionId depth_draw_function(app_framework::ecs::World& render);

/// Records the conversion of `view`'s override depth into its `depth_image` into the
/// frame's encoder; false (recording nothing) while the pipeline compiles or the image
/// is not resident, or when the view has no pipeline id.
bool convert_override_depth(app_framework::ecs::World& render, app_framework::ecs::Entity view);

class DepthPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace basic_render

TARVEN_TYPE_NAME(basic_render::DepthPlugin, "basic_render::DepthPlugin");
