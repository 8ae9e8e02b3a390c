/*
 * Draws an override product (linear depth, segmentation or a batched camera's colour) over the
 * view's picture with one fullscreen draw. At render startup the layouts, the sampler and the
 * pipelines for two formats go into a render-world resource; the pass then picks a pipeline for
 * the current view by its target format and render mode and binds the product's texture. Other
 * formats get their pipelines when a view first needs them. Pipelines are queued first and looked
 * up by id later, so the pass leaves a view alone until both its product and its pipeline are
 * there.
 */
#include "basic_render/resolve.hpp"

#include <fmt/format.h>

#include "app_framework/pbr/tonemapping.hpp"
#include "app_framework/render/extract_plugins.hpp"
#include "app_framework/render/fullscreen.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/view.hpp"
#include "basic_render/overrides.hpp"

namespace basic_render {

using namespace app_framework;

namespace {

void init_post_resolve_pipeline(ecs::World& render) {
  render::RenderDevice& device = render::render_device(render);
  const std::uint32_t fragment = render::ShaderStages::Fragment;
  const render::BindGroupLayoutEntry texture{0, fragment, render::SampledTextureBinding{}};
  const render::BindGroupLayoutEntry sampler{1, fragment, render::SamplerBinding{}};
  PostResolvePassPipeline pipeline;
  pipeline.segmentation_layout = render::BindGroupLayout::create(device, "segmentation_layout", {texture});
  pipeline.depth_layout = render::BindGroupLayout::create(device, "depth_layout", {texture, sampler});
  pipeline.rgba_layout = render::BindGroupLayout::create(device, "rgba layout", {texture, sampler});
  pipeline.sampler = render::Sampler::create(device, {});
  render::PipelineCache& cache = render::pipeline_cache(render);
  // create_pipeline_ids reads the layouts out of `pipeline`, so they are filled before this call,
  // and the struct is moved into the world only after both sets are queued.
  pipeline.ldr_pipelines.emplace(render::TextureFormat::Rgba8UnormSrgb,
                                 create_pipeline_ids(cache, pipeline, render::TextureFormat::Rgba8UnormSrgb, "LDR"));
  pipeline.hdr_pipelines = create_pipeline_ids(cache, pipeline, render::TextureFormat::Rgba16Float, "HDR");
  render.insert_resource(std::move(pipeline));
}

/// The view's pipeline set: the HDR one for a float main texture, else its format's.
const ResolvePipelineSet& pipeline_set(ecs::World& render, PostResolvePassPipeline& pipelines, render::TextureFormat format) {
  if (format == render::TextureFormat::Rgba16Float) return pipelines.hdr_pipelines;
  auto found = pipelines.ldr_pipelines.find(format);
  // The first view with a new format queues a whole set; its ids stay in the map, so later frames
  // find them instead of queueing the same pipelines again.
  if (found == pipelines.ldr_pipelines.end())
    found = pipelines.ldr_pipelines
                .emplace(format, create_pipeline_ids(render::pipeline_cache(render), pipelines, format, "LDR"))
                .first;
  return found->second;
}

/// The GPU image of the pass's colour product, once it is resident.
const render::GpuImage* color_image(ecs::World& render, const OverridePass& pass) {
  return pass.color_image ? render.resource<render::RenderAssets<render::GpuImage>>().get(pass.color_image->id()) : nullptr;
}

// The mode decides first, and the key counts only in Segmentation mode: a batched Color camera
// whose key is Segmentation still draws with the Rgba pipeline. A Color view that is not batched,
// a ColorDepth view, or a Segmentation view with a Depth key records nothing.
void post_resolve_pass(ecs::World& render) {
  const ecs::Entity view = render.resource<render::CurrentView>().entity;
  const auto* mode = render.get<CameraRenderMode>(view);
  const auto* pass = render.get<OverridePass>(view);
  const auto* depth = render.get<OverrideDepthTexture>(view);
  const auto* key = render.get<ViewResolveKey>(view);
  auto target = render.get_mut<render::ViewTarget>(view);
  // All five are dereferenced below, so a view lacking one of them is skipped before any GPU
  // object is created for it.
  if (!mode || !pass || !depth || !key || !target) return;
  auto& pipelines = render.resource<PostResolvePassPipeline>();
  const ResolvePipelineSet& set = pipeline_set(render, pipelines, (*target)->main_texture_format());
  render::RenderDevice& device = render::render_device(render);
  std::shared_ptr<render::BindGroup> group;
  render::CachedPipelineId id = 0;
  if (*mode == CameraRenderMode::Depth) {
    group = render::BindGroup::create(device, "Post Resolve Linear Depth Bind Group", pipelines.depth_layout,
                                      {{0, depth->texture.default_view}, {1, pipelines.sampler}});
    id = set[static_cast<std::size_t>(ViewResolveKey::Depth)];
  } else if (*mode == CameraRenderMode::Segmentation &&
             (*key == ViewResolveKey::ColorfulSegmentation || *key == ViewResolveKey::Segmentation)) {
    const render::GpuImage* image = color_image(render, *pass);
    if (!image) return;
    group = render::BindGroup::create(device, "Post Resolve Sgementation Bind Group", pipelines.segmentation_layout,
                                      {{0, image->view}});
    // The key's numeric value is the index into the set, which ties the enumerators to the order
    // of `variants` in create_pipeline_ids.
    id = set[static_cast<std::size_t>(*key)];
  } else if (*mode == CameraRenderMode::Color && render.has<ExtractedBatchCamera>(view)) {
    // A batched camera's tile grid, resampled to the picture by nearest sampling.
    const render::GpuImage* image = color_image(render, *pass);
    if (!image) return;
    group = render::BindGroup::create(device, "Post Resolve Batch rgba Bind Group", pipelines.rgba_layout,
                                      {{0, image->view}, {1, pipelines.sampler}});
    id = set[static_cast<std::size_t>(ViewResolveKey::Rgba)];
  } else {
    return;
  }
  auto pipeline = render::pipeline_cache(render).get_pipeline(id);
  // A queued pipeline may not be ready yet. Returning before post_process_write leaves the view's
  // target as it was, and the next frame tries again.
  if (!pipeline) return;
  const render::ViewTarget::PostProcessWrite write = (*target)->post_process_write();
  render::RenderPass recorded = render::command_encoder(render).begin_render_pass(
      {"Post Resolve Pass", {{write.destination, render::ClearRgba{}, true}}, std::nullopt});
  recorded.set_pipeline(pipeline);
  recorded.set_bind_group(0, group);
  // Three vertices form one triangle over the whole target. No vertex buffer is bound, so the
  // fullscreen vertex shader makes the positions itself.
  recorded.draw(3);
  recorded.end();
}

}  // namespace

// Queues one pipeline per resolve variant for `format` and returns their ids in variant order.
// Only the layouts are read from `layouts`, which lets init_post_resolve_pipeline pass a struct
// whose pipeline sets are still empty.
ResolvePipelineSet create_pipeline_ids(render::PipelineCache& cache, const PostResolvePassPipeline& layouts,
                                       render::TextureFormat format, std::string_view suffix) {
  struct Variant {
    const char* label;
    std::shared_ptr<render::BindGroupLayout> layout;
    std::vector<std::string> defs;
  };
  // Entry i becomes ids[i], which post_resolve_pass looks up by ViewResolveKey, so a reordered
  // entry would draw with the wrong shader variant. Each layout must match the bindings that pass
  // supplies: a texture alone for segmentation, a texture and a sampler for depth and RGBA.
  const Variant variants[] = {
      {"Post Resolve Pass Segmentation Colorful {}", layouts.segmentation_layout, {"COLOR", "SEGMENTAION"}},
      {"Post Resolve Pass Segmentation {}", layouts.segmentation_layout, {"SEGMENTAION"}},
      {"Post Resolve Pass Depth {}", layouts.depth_layout, {"DEPTH"}},
      {"Post Resolve Pass RGBA {}", layouts.rgba_layout, {"RGBA"}},
  };
  ResolvePipelineSet ids{};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    render::RenderPipelineDescriptor d;
    // The label is picked at run time, so fmt needs fmt::runtime to accept it as a format string;
    // "Post Resolve Pass Depth {}" with "HDR" gives "Post Resolve Pass Depth HDR".
    d.label = fmt::format(fmt::runtime(variants[i].label), suffix);
    d.layout.bind_group_layouts = {variants[i].layout};
    d.vertex = render::fullscreen_vertex_shader();
    d.fragment = render::ShaderSource{"basic_render/resolve", "fragment", variants[i].defs};
    d.targets = {{format, render::BlendMode::Replace}};
    ids[i] = cache.queue_render_pipeline(std::move(d));
  }
  return ids;
}

void PostResolvePlugin::build(app::App& app) {
  app.add_plugins(render::ExtractComponentPlugin<ViewResolveKey>{});
  app::SubApp* sub = app.find_sub_app(render::RenderApp);
  // Without a render app or a device there is nothing to draw with, so no systems are added and
  // the startup system can rely on the device being there.
  if (!sub || !render::find_render_device(sub->world())) return;
  sub->schedule(render::RenderStartup)
      .add_systems(app::system("basic_render::init_post_resolve_pipeline", &init_post_resolve_pipeline));
  const std::string post_process(render::Core3dSet::PostProcess);
  sub->schedule(render::Core3d)
      .add_systems(app::system("basic_render::post_resolve_pass", &post_resolve_pass).in_set(post_process));
  // Batched cameras are tonemapped like others: after the resolve, inside their
  // post-processing; the camera driver's final copy or blit is their upscaling.
  app::Schedule& batch = sub->schedule(Batch3d);
  batch.add_systems(app::system("basic_render::post_resolve_pass", &post_resolve_pass).in_set(post_process));
  // The order refers to the resolve by its registered name, so the string here must stay equal to
  // the one in the line above.
  batch.add_systems(app::system("tonemapping_pass", &pbr::tonemapping_pass)
                        .in_set(post_process)
                        .after("basic_render::post_resolve_pass"));
}

}  // namespace basic_render
