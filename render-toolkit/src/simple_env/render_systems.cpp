/*
 * Carries the simple environment into the render world and draws it into the diffuse and specular
 * cube maps. The extract functions copy the flag, config and map handles from the main world; the
 * prepare functions turn the colour into a uniform buffer and a bind group; simple_env_pass then
 * renders the cube faces. Drawing happens on demand: the modified flag stays raised until a pass
 * has found its pipelines, bind group and GPU images, and is lowered after the draws are recorded.
 * UnfilledEnvironmentMaps names the maps that still wait for that pass.
 */
#include <span>

#include <fmt/format.h>

#include "app_framework/render/fullscreen.hpp"
#include "app_framework/pbr/unfilled_environment_maps.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/pipeline_cache.hpp"
#include "app_framework/render/render_asset.hpp"
#include "app_framework/render/render_diagnostics.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "simple_env_systems.hpp"

namespace render_toolkit::simple_env {

using namespace app_framework;

namespace {

ecs::World& main_world(ecs::World& render) { return *render.resource<render::MainWorld>().world; }

bool same_color(const render::LinearRgba& a, const render::LinearRgba& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

/// The GPU image of `handle` when it is a cube of `mips` mips made here (not the
/// single-layer placeholder).
const render::GpuImage* cube_target(ecs::World& render, const asset::Handle<image::Image>& handle, std::uint32_t mips) {
  // Returns null when the image store is absent, the image is not uploaded yet, or its layer or
  // mip count is wrong; the caller treats these alike and tries again in a later frame.
  const auto* images = render.get_resource<render::RenderAssets<render::GpuImage>>();
  const render::GpuImage* gpu = images ? images->get(handle.id()) : nullptr;
  if (!gpu || gpu->texture->layers() != 6 || gpu->texture->mips() != mips) return nullptr;
  return gpu;
}

/// One full-screen pass into `face` of `texture` at `mip`.
void draw_face(render::CommandEncoder& encoder, const std::shared_ptr<render::Texture>& texture, std::uint32_t mip,
               std::uint32_t face, std::string label, const std::shared_ptr<render::Pipeline>& pipeline,
               const std::shared_ptr<render::BindGroup>& group) {
  // The view covers one mip and one layer, since a render target is a single 2-D image and not the
  // whole cube. The label is copied here and moved into the pass on the next line, so the view has
  // to come first.
  auto view = render::TextureView::create(texture, {label, render::TextureViewDimension::D2, mip, 1, face, 1});
  render::RenderPass pass = encoder.begin_render_pass({std::move(label), {{view, render::ClearRgba{}, true}}});
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, group);
  // Three vertices without a vertex buffer: the full-screen vertex shader makes one triangle that
  // covers the whole face.
  pass.draw(3);
  pass.end();
}

}  // namespace

void init_simple_env_pipeline(ecs::World& render) {
  render::RenderDevice& device = render::render_device(render);
  SimpleEnvPipeline pipeline;
  // Binding 0 is the colour uniform. Both pipelines share this layout, which lets one bind group
  // serve the diffuse and the specular passes.
  pipeline.layout = render::BindGroupLayout::create(
      device, "simple_env_bind_group_layout", {{0, render::ShaderStages::Fragment, render::UniformBufferBinding{}}});
  auto descriptor = [&](const char* label, const char* entry) {
    render::RenderPipelineDescriptor d;
    d.label = label;
    d.layout.bind_group_layouts = {pipeline.layout};
    d.vertex = render::fullscreen_vertex_shader();
    d.fragment = render::ShaderSource{"render_toolkit/simple_env/envmap", entry, {}};
    // The target format must match the Rgba16Float that cube_image gives the maps.
    d.targets = {{render::TextureFormat::Rgba16Float, render::BlendMode::Replace}};
    return d;
  };
  render::PipelineCache& cache = render::pipeline_cache(render);
  // Queueing returns an id, not a finished pipeline. simple_env_pass looks the ids up each time it
  // has work and waits while either lookup is null.
  pipeline.diffuse_pipeline = cache.queue_render_pipeline(descriptor("env_diffuse_pipeline", "env_diffuse"));
  pipeline.specular_pipeline = cache.queue_render_pipeline(descriptor("env_specular_pipeline", "env_specular"));
  render.insert_resource(std::move(pipeline));
}

void extract_simple_env_modified(ecs::World& render) {
  const auto* main = main_world(render).get_resource<SimpleEnvModified>();
  // The swap reads and clears the main-world flag in one step, so a change is handed over once.
  // The render-world flag is raised but never lowered here, because an earlier change may still be
  // waiting to be drawn.
  if (main && main->flag.swap(false)) render.resource<SimpleEnvModified>().mark_modified();
}

void extract_simple_env_settings(ecs::World& render) {
  const auto* config = main_world(render).get_resource<SimpleEnvConfig>();
  // Without a config in the main world a default one is inserted, so the values of a removed
  // config do not linger in the render world.
  render.insert_resource(config ? *config : SimpleEnvConfig{});
}

void extract_simple_env_resources(ecs::World& render) {
  const auto* maps = main_world(render).get_resource<SimpleEnvResources>();
  // New maps hold no colour until the pass draws them: the views they light wait for it.
  const SimpleEnvResources& previous = render.resource<SimpleEnvResources>();
  // The comparison needs the handles of the previous frame, so it must come before the insert at
  // the end, which replaces them. Comparing ids keeps maps that are already drawn from being
  // marked unfilled again.
  if (maps && (maps->diffuse.id() != previous.diffuse.id() || maps->specular.id() != previous.specular.id())) {
    auto& unfilled = render.resource<pbr::UnfilledEnvironmentMaps>();
    unfilled.add(maps->diffuse.id());
    unfilled.add(maps->specular.id());
  }
  // Empty handles take the place of maps that the main world does not have.
  render.insert_resource(maps ? *maps : SimpleEnvResources{});
}

void prepare_simple_env_uniform(ecs::World& render) {
  const auto* config = render.get_resource<SimpleEnvConfig>();
  if (!config || !config->enabled) return;
  const auto* current = render.get_resource<SimpleEnvUniformBuffer>();
  // The colour is stored next to the buffer, so a change to another setting, such as the
  // intensity, which lives on the camera's light, does not make a new buffer.
  if (current && same_color(current->color, config->color)) return;
  render::RenderDevice& device = render::render_device(render);
  const std::array<float, 4> color{config->color.r, config->color.g, config->color.b, config->color.a};
  auto buffer = render::Buffer::create(
      device, {"simple_env_uniform", sizeof color, render::BufferUsage::Uniform | render::BufferUsage::CopyDst});
  render::write_buffer(device, buffer, 0, std::as_bytes(std::span(color)));
  // A changed colour gets a new buffer instead of a write into the old one.
  // prepare_simple_env_bind_group relies on this: it notices the change because the buffer is a
  // different one.
  render.insert_resource(SimpleEnvUniformBuffer{config->color, std::move(buffer)});
}

void prepare_simple_env_bind_group(ecs::World& render) {
  const auto* config = render.get_resource<SimpleEnvConfig>();
  const auto* uniform = render.get_resource<SimpleEnvUniformBuffer>();
  // The uniform can be missing while the environment has not yet been enabled; there is nothing to
  // bind then.
  if (!config || !config->enabled || !uniform) return;
  const auto* current = render.get_resource<SimpleEnvBindGroup>();
  // The group is rebuilt just when it refers to another buffer than the current uniform, so an
  // unchanged colour keeps the group across frames.
  if (current && current->buffer == uniform->buffer) return;
  auto group = render::BindGroup::create(render::render_device(render), "simple_env_bind_group",
                                         render.resource<SimpleEnvPipeline>().layout,
                                         {{0, render::BufferBinding{uniform->buffer}}});
  render.insert_resource(SimpleEnvBindGroup{std::move(group), uniform->buffer});
}

void simple_env_pass(ecs::World& render) {
  const SimpleEnvModified& modified = render.resource<SimpleEnvModified>();
  // The flag is lowered through a const reference at the end of this function, so a resource read
  // is enough for this system.
  if (!modified.flag.load()) return;
  const auto* maps = render.get_resource<SimpleEnvResources>();
  const auto* group = render.get_resource<SimpleEnvBindGroup>();
  if (!maps || !group) return;
  const SimpleEnvPipeline& pipelines = render.resource<SimpleEnvPipeline>();
  const render::PipelineCache& cache = render::pipeline_cache(render);
  auto diffuse_pipeline = cache.get_pipeline(pipelines.diffuse_pipeline);
  auto specular_pipeline = cache.get_pipeline(pipelines.specular_pipeline);
  const render::GpuImage* diffuse = cube_target(render, maps->diffuse, 1);
  const render::GpuImage* specular = cube_target(render, maps->specular, specular_mips);
  // Leaving here keeps the flag raised, so the draw is tried again next frame. Both maps are
  // needed, so neither is drawn alone and the flag never covers a half-finished pair.
  if (!diffuse_pipeline || !specular_pipeline || !diffuse || !specular) return;

  render::CommandEncoder& encoder = render::command_encoder(render);
  encoder.push_debug_group("simple_env");
  {
    // The inner block ends the time span before the debug group is popped, so the two are closed
    // in the reverse of the order they were opened.
    render::TimeSpan span = render::time_span(render, "simple_env");
    for (std::uint32_t face = 0; face < 6; ++face)
      draw_face(encoder, diffuse->texture, 0, face, fmt::format("env_diffuse_face_{}", face), diffuse_pipeline,
                group->group);
    // Draws each face at each mip, so with the six diffuse faces the total is 6 + 6 *
    // specular_mips passes. Three mips, for example, would make 24.
    for (std::uint32_t mip = 0; mip < specular_mips; ++mip)
      for (std::uint32_t face = 0; face < 6; ++face)
        draw_face(encoder, specular->texture, mip, face, fmt::format("env_specular_mip_{}_face_{}", mip, face),
                  specular_pipeline, group->group);
  }
  encoder.pop_debug_group();
  modified.flag.store(false);
  // The draws now come earlier in the frame's commands than the cameras, so views lit by these
  // maps need not wait any longer.
  auto& unfilled = render.resource<pbr::UnfilledEnvironmentMaps>();
  unfilled.remove(maps->diffuse.id());
  unfilled.remove(maps->specular.id());
}

}  // namespace render_toolkit::simple_env
