// The gizmo renderer of a render world with a device:
//   prepare_gizmos  (PrepareResources)        each group's segments as one instance buffer
//   queue_gizmos    (Queue, after the meshes)  one transparent item per group with lines, per 3-D view
// and the transparent phase's draw function "draw_gizmo_lines": six vertices per segment
// instance, the group's width, depth bias and line style as push constants.
#include <algorithm>
#include <limits>
#include <map>

#include "app_framework/ecs/query.hpp"
#include "app_framework/gizmos/gizmo_plugin.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/render/view.hpp"

namespace app_framework::gizmos {

using namespace render;

namespace {

/// One segment as the line shader reads it (locations 0–3).
struct SegmentInstance {
  float start[3], end[3], start_color[4], end_color[4];
};

/// The push constants of both line stages.
struct LinePushConstants {
  float width, depth_bias;
  std::uint32_t style;  ///< 0 solid, 1 dotted, 2 dashed
  float gap_scale, line_scale;
};

LinePushConstants push_constants_of(const GizmoConfig& config) {
  LinePushConstants out{config.line_width, config.depth_bias, static_cast<std::uint32_t>(config.line_style.index()), 0, 0};
  if (const auto* dashed = std::get_if<DashedLine>(&config.line_style)) {
    out.gap_scale = dashed->gap_scale;
    out.line_scale = dashed->line_scale;
  }
  return out;
}

/// A group's lines ready to draw, on the group's render-world entity.
struct PreparedGizmoGroup {
  std::shared_ptr<Buffer> instances;
  std::uint32_t count = 0;
  GizmoConfig config;
};

struct GizmoPipelines {
  std::map<TextureFormat, CachedPipelineId> by_format;
  /// The render-world entity that stands for each group in the phases.
  std::map<std::string, ecs::Entity, std::less<>> group_entities;
  DrawFunctionId draw_function = 0;
};

RenderPipelineDescriptor line_pipeline(const ViewUniforms& views, TextureFormat format) {
  RenderPipelineDescriptor d;
  d.label = "gizmo lines";
  d.layout.bind_group_layouts = {views.layout};
  d.layout.push_constants = PushConstantRange{ShaderStages::Vertex | ShaderStages::Fragment, sizeof(LinePushConstants)};
  d.vertex = ShaderSource{"app_framework/gizmos/line", "line_vertex", {}};
  d.vertex_buffers = {{sizeof(SegmentInstance),
                       VertexStepMode::Instance,
                       {{VertexFormat::Float32x3, offsetof(SegmentInstance, start), 0},
                        {VertexFormat::Float32x3, offsetof(SegmentInstance, end), 1},
                        {VertexFormat::Float32x4, offsetof(SegmentInstance, start_color), 2},
                        {VertexFormat::Float32x4, offsetof(SegmentInstance, end_color), 3}}}};
  d.fragment = ShaderSource{"app_framework/gizmos/line", "line_fragment", {}};
  d.targets = {{format, BlendMode::Alpha}};
  // Reversed depth: nearer is greater. Lines test against the view's depth, never write it.
  d.depth_stencil = DepthStencilState{TextureFormat::Depth32Float, false, CompareFunction::GreaterEqual};
  return d;
}

ecs::Entity group_entity(ecs::World& render, GizmoPipelines& pipelines, std::string_view group) {
  auto found = pipelines.group_entities.find(group);
  if (found == pipelines.group_entities.end())
    found = pipelines.group_entities.emplace(std::string(group), render.spawn_empty()).first;
  return found->second;
}

void prepare_gizmos(ecs::World& render) {
  RenderDevice& device = render_device(render);
  GizmoPipelines& pipelines = render.resource<GizmoPipelines>();
  for (const auto& [name, group] : render.resource<ExtractedGizmos>().groups) {
    const ecs::Entity entity = group_entity(render, pipelines, name);
    if (group.segments.empty()) {
      render.remove<PreparedGizmoGroup>(entity);
      continue;
    }
    std::vector<SegmentInstance> instances;
    instances.reserve(group.segments.size());
    for (const GizmoSegment& s : group.segments)
      instances.push_back({{s.start.x(), s.start.y(), s.start.z()},
                           {s.end.x(), s.end.y(), s.end.z()},
                           {s.start_color.r, s.start_color.g, s.start_color.b, s.start_color.a},
                           {s.end_color.r, s.end_color.g, s.end_color.b, s.end_color.a}});
    const std::span<const SegmentInstance> data(instances);
    // Room for at least six segments: the validation layer's synchronisation check reads a
    // per-instance buffer as if it held one element per vertex of the draw (six).
    const std::uint64_t size = std::max<std::uint64_t>(data.size_bytes(), 6 * sizeof(SegmentInstance));
    auto buffer = Buffer::create(device, {"gizmo segments", size, BufferUsage::Vertex | BufferUsage::CopyDst});
    write_buffer(device, buffer, 0, std::as_bytes(data));
    render.insert(entity, PreparedGizmoGroup{std::move(buffer), static_cast<std::uint32_t>(instances.size()), group.config});
  }
}

void queue_gizmos(ecs::World& render) {
  GizmoPipelines& pipelines = render.resource<GizmoPipelines>();
  GizmoRenderStats& stats = render.resource<GizmoRenderStats>();
  stats = {};
  const ViewUniforms& views = render.resource<ViewUniforms>();
  PipelineCache& cache = pipeline_cache(render);
  std::vector<std::pair<ecs::Entity, TextureFormat>> views_3d;
  for (auto [view, target] : ecs::query<std::tuple<ecs::Entity, ViewTarget>, ecs::With<ExtractedCamera3d>>(render).items())
    views_3d.emplace_back(view, target.main_texture_format());
  for (const auto& [view, format] : views_3d) {
    if (!render.has<SortedRenderPhase<Transparent3d>>(view)) continue;
    auto pipeline = pipelines.by_format.find(format);
    if (pipeline == pipelines.by_format.end())
      pipeline = pipelines.by_format.emplace(format, cache.queue_render_pipeline(line_pipeline(views, format))).first;
    auto& phase = *render.get_mut<SortedRenderPhase<Transparent3d>>(view).value();
    for (const auto& [name, group] : render.resource<ExtractedGizmos>().groups) {
      if (group.segments.empty()) continue;
      // After every blended mesh: the phase is sorted far to near by view-space z ≤ 0.
      phase.add({group_entity(render, pipelines, name), std::numeric_limits<float>::max(), pipeline->second,
                 pipelines.draw_function});
      ++stats.queued_groups;
    }
  }
}

void draw_gizmo_lines(ecs::World& render, RenderPass& pass, ecs::Entity view, const Transparent3dItem& item) {
  auto pipeline = pipeline_cache(render).get_pipeline(item.pipeline);
  const ViewUniforms& views = render.resource<ViewUniforms>();
  const auto* offset = render.get<ViewUniformOffset>(view);
  const auto* group = render.get<PreparedGizmoGroup>(item.entity);
  if (!pipeline || !views.bind_group || !offset || !group) {
    ++render.resource<GizmoRenderStats>().skipped_groups;
    return;
  }
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, views.bind_group, {offset->view, offset->previous});
  const LinePushConstants constants = push_constants_of(group->config);
  pass.set_push_constants(0, std::as_bytes(std::span(&constants, 1)));
  pass.set_vertex_buffer(0, group->instances);
  pass.draw(6, group->count);
}

}  // namespace

void build_gpu_gizmos(app::App& app) {
  app::SubApp* sub = app.find_sub_app(RenderApp);
  if (!sub || !find_render_device(sub->world())) return;
  ecs::World& render = sub->world();
  GizmoPipelines pipelines;
  pipelines.draw_function =
      render.init_resource<DrawFunctions<Transparent3d, Transparent3dItem>>().add("draw_gizmo_lines", &draw_gizmo_lines);
  render.insert_resource(std::move(pipelines));
  app::Schedule& schedule = sub->schedule(Render);
  schedule.add_systems(app::system("prepare_gizmos", &prepare_gizmos).in_set(std::string(RenderSet::PrepareResources)));
  schedule.add_systems(
      app::system("queue_gizmos", &queue_gizmos).in_set(std::string(RenderSet::Queue)).after("queue_material_meshes"));
}

}  // namespace app_framework::gizmos
