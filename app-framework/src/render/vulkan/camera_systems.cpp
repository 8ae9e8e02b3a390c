// The systems that turn main-world cameras into views and draw them:
//   extract_cameras        (ExtractSchedule)  ExtractedCamera and ExtractedView on each active camera's twin
//   prepare_view_targets   (ManageViews)      the main-texture pair of each view, shared by views of one target
//   prepare_view_uniforms  (PrepareResources) ViewUniform and PreviousViewData of each view
//   drive_cameras          (Render)           clear, the camera's schedule, then main texture → viewport
//                                             (none for a surface-less target)
#include "camera_systems.hpp"

#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/fullscreen.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/target_size.hpp"
#include "tarven_log/log.hpp"
#include "window_surfaces.hpp"

namespace app_framework::render {

namespace {

std::optional<std::pair<std::uint32_t, std::uint32_t>> target_size(ecs::World& main, ecs::World& render,
                                                                    const RenderTarget& target) {
  if (const auto* window_target = std::get_if<WindowTarget>(&target)) {
    // The swapchain's size once it exists (it may lag the window by a frame), else the window's.
    if (const auto* surfaces = render.get_resource<WindowSurfaces>())
      if (auto found = surfaces->windows.find(window_target->window);
          found != surfaces->windows.end() && found->second.swapchain != VK_NULL_HANDLE)
        return std::pair{found->second.width, found->second.height};
  }
  if (const auto* view_target = std::get_if<TextureViewTarget>(&target)) {
    const auto* manual = render.get_resource<ManualTextureViews>();
    if (!manual) return std::nullopt;
    auto found = manual->views.find(view_target->id);
    if (found == manual->views.end()) return std::nullopt;
    return std::pair{found->second.width, found->second.height};
  }
  return physical_target_size(main, target);
}

/// A key naming a target: images by id, texture views by number.
std::pair<int, std::uint64_t> target_key(const RenderTarget& target) {
  if (const auto* image_target = std::get_if<ImageTarget>(&target)) {
    const auto index = image_target->handle.id().index;
    return {0, (std::uint64_t{index.generation} << 32) | index.index};
  }
  if (const auto* window_target = std::get_if<WindowTarget>(&target))
    return {2, (std::uint64_t{window_target->window.generation} << 32) | window_target->window.index};
  if (const auto* surfaceless = std::get_if<SurfacelessTarget>(&target))
    return {3, (std::uint64_t{surfaceless->width} << 32) | surfaceless->height};
  return {1, std::get<TextureViewTarget>(target).id};
}

}  // namespace

std::optional<ResolvedTarget> resolve_target(ecs::World& render, const RenderTarget& target) {
  if (std::holds_alternative<SurfacelessTarget>(target)) return std::nullopt;
  if (const auto* image_target = std::get_if<ImageTarget>(&target)) {
    const GpuImage* gpu = render.resource<RenderAssets<GpuImage>>().get(image_target->handle.id());
    if (!gpu) return std::nullopt;
    const Texture& texture = *gpu->texture;
    return ResolvedTarget{gpu->view, texture.descriptor().format, texture.width(), texture.height()};
  }
  if (const auto* window_target = std::get_if<WindowTarget>(&target)) {
    const auto* surfaces = render.get_resource<WindowSurfaces>();
    return surfaces ? surfaces->target(window_target->window) : std::nullopt;
  }
  const auto& views = render.resource<ManualTextureViews>().views;
  auto found = views.find(std::get<TextureViewTarget>(target).id);
  if (found == views.end()) return std::nullopt;
  return found->second;
}

void extract_cameras(ecs::World& render) {
  ecs::World& main = *render.resource<MainWorld>().world;
  // Views are made afresh each frame: a camera that went inactive or away has none.
  for (ecs::Entity twin : ecs::query<ecs::Entity, ecs::With<ExtractedCamera>>(render).entities()) {
    render.remove<ExtractedCamera>(twin);
    render.remove<ExtractedView>(twin);
    render.remove<ViewTarget>(twin);
  }
  for (auto [origin, camera, projection, global, twin] :
       ecs::query<std::tuple<ecs::Entity, Camera, Projection, transform::GlobalTransform,
                             RenderEntity>>(main)
           .items()) {
    if (!camera.is_active || !render.is_alive(twin.id)) continue;
    const auto size = target_size(main, render, camera.target);
    if (!size || size->first == 0 || size->second == 0) continue;
    Viewport viewport = camera.viewport.value_or(Viewport{0, 0, size->first, size->second});
    if (viewport.width == 0 || viewport.height == 0 || viewport.x + viewport.width > size->first ||
        viewport.y + viewport.height > size->second) {
      TARVEN_LOG_WARN("app_framework::render", "Camera {} has a viewport outside its target: it draws nothing",
                      origin.index);
      continue;
    }
    render.insert(twin.id, ExtractedCamera{camera.order, origin.index, camera.target, size->first, size->second,
                                           viewport, camera.clear_color, camera.hdr, camera.schedule});
    const float far = std::visit([](const auto& kind) { return kind.far; }, projection.kind);
    render.insert(twin.id, ExtractedView{projection.clip_from_view(static_cast<float>(viewport.width),
                                                                   static_cast<float>(viewport.height)),
                                         global.affine, camera.hdr, viewport, far});
    if (const auto* jitter = main.get<TemporalJitter>(origin)) render.insert(twin.id, *jitter);
    else render.remove<TemporalJitter>(twin.id);
    if (const auto* bias = main.get<MipBias>(origin)) render.insert(twin.id, *bias);
    else render.remove<MipBias>(twin.id);
  }
  if (const ClearColor* clear = main.get_resource<ClearColor>()) render.insert_resource(*clear);
}

void prepare_view_targets(ecs::World& render) {
  RenderDevice& device = render_device(render);
  TextureCache& cache = render.resource<TextureCache>();
  struct Shared {
    CachedTexture a, b;
    std::shared_ptr<int> main_index;
  };
  std::map<std::tuple<std::pair<int, std::uint64_t>, bool, std::uint32_t, std::uint32_t>, Shared> by_target;
  for (auto [entity, camera] : ecs::query<std::tuple<ecs::Entity, ExtractedCamera>>(render).items()) {
    // A surface-less camera has main textures of its size and no view to write out to.
    const auto* surfaceless = std::get_if<SurfacelessTarget>(&camera.target);
    const std::optional<ResolvedTarget> out =
        surfaceless ? ResolvedTarget{nullptr, TextureFormat::Rgba8Unorm, surfaceless->width, surfaceless->height}
                    : resolve_target(render, camera.target);
    // A window's new swapchain may be smaller than the size extracted a moment before.
    if (!out || camera.viewport.x + camera.viewport.width > out->width ||
        camera.viewport.y + camera.viewport.height > out->height)
      continue;
    // The main textures have the viewport's size; cameras of one target, HDR mode and
    // viewport size share them (a later camera may draw over an earlier one's picture).
    const Viewport& viewport = camera.viewport;
    const auto key = std::tuple{target_key(camera.target), camera.hdr, viewport.width, viewport.height};
    auto found = by_target.find(key);
    if (found == by_target.end()) {
      const TextureFormat format = camera.hdr ? TextureFormat::Rgba16Float : out->format;
      const std::uint32_t usage =
          TextureUsage::RenderAttachment | TextureUsage::TextureBinding | TextureUsage::CopySrc | TextureUsage::CopyDst;
      const Extent3d size{viewport.width, viewport.height, 1};
      Shared shared{cache.get(device, {"main_texture_a", size, 1, format, usage}),
                    cache.get(device, {"main_texture_b", size, 1, format, usage}), std::make_shared<int>(0)};
      found = by_target.emplace(key, std::move(shared)).first;
    }
    render.insert(entity, ViewTarget(found->second.a, found->second.b, found->second.main_index, *out));
  }
}

void prepare_view_uniforms(ecs::World& render) {
  RenderDevice& device = render_device(render);
  ViewUniforms& uniforms = render.resource<ViewUniforms>();
  uniforms.views.clear();
  uniforms.previous_views.clear();
  for (auto [entity, view] : ecs::query<std::tuple<ecs::Entity, ExtractedView>>(render).items()) {
    const Eigen::Matrix4f world_from_view = view.world_from_view.matrix();
    const Eigen::Matrix4f view_from_world = view.world_from_view.inverse().matrix();
    const auto w = static_cast<float>(view.viewport.width), h = static_cast<float>(view.viewport.height);
    // A jitter of j pixels moves NDC by 2j/size.
    Eigen::Matrix4f clip_from_view = view.clip_from_view;
    Eigen::Vector2f jitter_ndc = Eigen::Vector2f::Zero();
    if (const auto* jitter = render.get<TemporalJitter>(entity)) {
      // NDC x = clip.x / clip.w: adding d·(row 3) to row 0 adds d to NDC x.
      jitter_ndc = {2.0f * jitter->offset.x() / w, 2.0f * jitter->offset.y() / h};
      clip_from_view.row(0) += jitter_ndc.x() * clip_from_view.row(3);
      clip_from_view.row(1) += jitter_ndc.y() * clip_from_view.row(3);
    }
    const float mip_bias = render.get<MipBias>(entity) ? render.get<MipBias>(entity)->value : 0.0f;
    ViewUniform uniform;
    uniform.clip_from_world = clip_from_view * view_from_world;
    uniform.unjittered_clip_from_world = view.clip_from_view * view_from_world;
    uniform.world_from_clip = uniform.clip_from_world.inverse();
    uniform.world_from_view = world_from_view;
    uniform.view_from_world = view_from_world;
    uniform.clip_from_view = clip_from_view;
    uniform.view_from_clip = clip_from_view.inverse();
    uniform.world_position << view.world_from_view.translation(), 1.0f;
    uniform.viewport = {static_cast<float>(view.viewport.x), static_cast<float>(view.viewport.y), w, h};
    uniform.jitter_mip_bias = {jitter_ndc.x(), jitter_ndc.y(), mip_bias, 0.0f};
    // The previous frame's matrices: this frame's on a view's first frame.
    const PreviousViewData* previous = render.get<PreviousViewData>(entity);
    const PreviousViewData last = previous ? *previous : PreviousViewData{uniform.unjittered_clip_from_world, view_from_world};
    render.insert(entity, ViewUniformOffset{uniforms.views.push(uniform), uniforms.previous_views.push(last)});
    render.insert(entity, PreviousViewData{uniform.unjittered_clip_from_world, view_from_world});
  }
  if (!uniforms.views.write_buffer(device)) return;
  uniforms.previous_views.write_buffer(device);
  uniforms.bind_group = BindGroup::create(device, "view", uniforms.layout,
                                          {{0, uniforms.views.binding(sizeof(ViewUniform))},
                                           {1, uniforms.previous_views.binding(sizeof(PreviousViewData))}});
}

ViewUniforms make_view_uniforms(RenderDevice& device) {
  const std::uint32_t stages = ShaderStages::Vertex | ShaderStages::Fragment | ShaderStages::Compute;
  auto layout = BindGroupLayout::create(device, "view",
                                        {{0, stages, UniformBufferBinding{.has_dynamic_offset = true}},
                                         {1, stages, UniformBufferBinding{.has_dynamic_offset = true}}});
  return ViewUniforms{layout, DynamicUniformBuffer(device, "view uniforms"),
                      DynamicUniformBuffer(device, "previous view uniforms"), nullptr};
}

BlitPipeline make_blit_pipeline(RenderDevice& device) {
  BlitPipeline blit;
  blit.layout = BindGroupLayout::create(device, "blit",
                                        {{0, ShaderStages::Fragment, SampledTextureBinding{}},
                                         {1, ShaderStages::Fragment, SamplerBinding{}}});
  SamplerDescriptor sampler;
  sampler.label = "blit";
  sampler.mag_filter = sampler.min_filter = FilterMode::Linear;
  blit.sampler = Sampler::create(device, sampler);
  return blit;
}

/// Draws `source` over `destination` in the viewport, through a pipeline made (and
/// waited for) once per target format.
void blit(ecs::World& render, const std::shared_ptr<TextureView>& source, const ResolvedTarget& destination,
          const Viewport& viewport) {
  BlitPipeline& blit = render.resource<BlitPipeline>();
  PipelineCache& cache = pipeline_cache(render);
  const CachedPipelineId id = blit.pipelines.specialize(cache, destination.format, [&](TextureFormat format) {
    RenderPipelineDescriptor d;
    d.label = "blit";
    d.layout = {{blit.layout}, std::nullopt};
    d.vertex = fullscreen_vertex_shader();
    d.fragment = ShaderSource{"app_framework/render/blit", "blit_fragment", {}};
    d.targets = {ColorTargetState{format, BlendMode::Replace}};
    return d;
  });
  auto pipeline = cache.block_on(id);
  if (!pipeline) tarven_utils::fault(pipeline.error().message());
  RenderDevice& device = render_device(render);
  auto group = BindGroup::create(device, "blit", blit.layout, {{0, source}, {1, blit.sampler}});
  RenderPass pass = command_encoder(render).begin_render_pass({"blit", {{destination.view, std::nullopt, true}}, std::nullopt});
  pass.set_pipeline(*pipeline);
  pass.set_bind_group(0, group);
  pass.set_viewport(static_cast<float>(viewport.x), static_cast<float>(viewport.y), static_cast<float>(viewport.width),
                    static_cast<float>(viewport.height), viewport.min_depth, viewport.max_depth);
  pass.set_scissor_rect(static_cast<std::int32_t>(viewport.x), static_cast<std::int32_t>(viewport.y), viewport.width,
                        viewport.height);
  pass.draw(3);
  pass.end();
}

/// A camera that does not clear draws over what its target already shows: when an
/// earlier camera of this frame wrote the target and the camera's main texture is still
/// untouched, the target's picture under the viewport goes into the main texture first
/// (formats agreeing; a main texture of another format starts as it is).
void load_target_picture(ecs::World& render, const ViewTarget& target, const Viewport& viewport) {
  const ResolvedTarget& out = target.out();
  if (target.main_texture_format() != out.format) return;
  command_encoder(render).copy_texture_to_texture(
      {out.view->texture_ptr(), out.view->base_mip(), viewport.x, viewport.y, out.view->base_layer()},
      {target.main_texture_view()->texture_ptr(), 0, 0, 0, 0}, {viewport.width, viewport.height, 1});
}

void drive_cameras(ecs::World& render) {
  std::vector<std::tuple<int, std::uint32_t, ecs::Entity>> cameras;
  for (auto [entity, camera] : ecs::query<std::tuple<ecs::Entity, ExtractedCamera>, ecs::With<ViewTarget>>(render).items())
    cameras.emplace_back(camera.order, camera.entity_index, entity);
  std::sort(cameras.begin(), cameras.end());
  app::SubApp& sub = *render.resource<RenderSubApp>().sub;
  // The targets written and the main textures drawn so far this frame.
  std::set<const Texture*> written_targets, drawn_textures;
  for (const auto& [order, index, entity] : cameras) {
    const ExtractedCamera camera = *render.get<ExtractedCamera>(entity);
    const ViewTarget& target = *render.get<ViewTarget>(entity);
    std::optional<ClearColor> clear;
    if (std::holds_alternative<UseClearColor>(camera.clear_color))
      clear = render.get_resource<ClearColor>() ? *render.get_resource<ClearColor>() : ClearColor{};
    else if (const auto* color = std::get_if<LinearRgba>(&camera.clear_color))
      clear = ClearColor{*color};
    if (clear) {
      const LinearRgba& c = clear->color;
      command_encoder(render)
          .begin_render_pass({"clear", {{target.main_texture_view(), ClearRgba{c.r, c.g, c.b, c.a}, true}}, std::nullopt})
          .end();
    }
    {
      const ViewTarget& before = *render.get<ViewTarget>(entity);
      const Texture* main_texture = &before.main_texture_view()->texture();
      if (!clear && before.out().view && written_targets.contains(&before.out().view->texture()) &&
          !drawn_textures.contains(main_texture))
        load_target_picture(render, before, camera.viewport);
      drawn_textures.insert(main_texture);
    }
    render.insert_resource(CurrentView{entity});
    sub.run_schedule(camera.schedule);
    render.remove_resource<CurrentView>();

    // The main texture goes into the viewport: copied when the formats agree, else drawn.
    const ViewTarget& done = *render.get<ViewTarget>(entity);
    const ResolvedTarget& out = done.out();
    if (!out.view) continue;
    written_targets.insert(&out.view->texture());
    const Viewport& v = camera.viewport;
    if (done.main_texture_format() == out.format)
      command_encoder(render).copy_texture_to_texture(
          {done.main_texture_view()->texture_ptr(), 0, 0, 0, 0},
          {out.view->texture_ptr(), out.view->base_mip(), v.x, v.y, out.view->base_layer()}, {v.width, v.height, 1});
    else
      blit(render, done.main_texture_view(), out, v);
  }
}

}  // namespace app_framework::render
