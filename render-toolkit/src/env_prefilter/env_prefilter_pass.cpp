/*
 * Records the GPU work that turns one equirectangular image into a diffuse and a specular
 * environment cube map. env_prefilter_pass takes the pending entry, waits until its images and
 * pipelines are available, checks the targets and then records three stages: projection onto an
 * intermediate cube, its mip chain, and the convolutions that read the whole chain. The stages
 * must stay in that order, as each samples what the previous one wrote. The modified flag and the
 * pending entry decide together whether a later call does the work, retries it or returns at once.
 */
#include <optional>
#include <span>
#include <string>

#include <fmt/format.h>

#include "app_framework/pbr/unfilled_environment_maps.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/pipeline_cache.hpp"
#include "app_framework/render/render_asset.hpp"
#include "app_framework/render/render_diagnostics.hpp"
#include "app_framework/render/transfer.hpp"
#include "env_prefilter_systems.hpp"
#include "tarven_log/log.hpp"

namespace render_toolkit::env_prefilter {

using namespace app_framework;

namespace {

/// What one prefilter run draws with and into.
struct Run {
  // Most members are references to render-world resources, so a Run is only valid within the call
  // that built it.
  render::RenderDevice& device;
  render::CommandEncoder& encoder;
  const EnvPrefilterPipelines& layouts;
  std::shared_ptr<render::Sampler> sampler;
  std::shared_ptr<render::Pipeline> equirect, downsample, diffuse, specular;
  const render::GpuImage& source;
  const render::GpuImage& diffuse_target;
  const render::GpuImage& specular_target;
};

// Each draw or dispatch gets its own buffer: the commands are only recorded here and execute
// later, so one shared buffer could show them all the last value written. The value is copied byte
// for byte, so the struct's layout has to match what the shader declares.
template <class Uniforms>
std::shared_ptr<render::Buffer> uniform_buffer(render::RenderDevice& device, const char* label, const Uniforms& value) {
  auto buffer = render::Buffer::create(device, {label, sizeof value, render::BufferUsage::Uniform | render::BufferUsage::CopyDst});
  render::write_buffer(device, buffer, 0, std::as_bytes(std::span(&value, 1)));
  return buffer;
}

// A cube's faces are array layers; this view narrows the texture to one layer of one mip, which is
// what a draw or a storage write targets.
std::shared_ptr<render::TextureView> face_view(const std::shared_ptr<render::Texture>& texture, std::uint32_t mip,
                                               std::uint32_t face) {
  return render::TextureView::create(texture, {"env_prefilter_face", render::TextureViewDimension::D2, mip, 1, face, 1});
}

// Draws three vertices with no vertex buffer bound, so the vertex shader has to derive the
// positions from the vertex index. The target is cleared first.
void draw_face(Run& run, const char* label, const std::shared_ptr<render::Pipeline>& pipeline,
               std::shared_ptr<render::BindGroup> group, std::shared_ptr<render::TextureView> target) {
  render::RenderPass pass = run.encoder.begin_render_pass({label, {{std::move(target), render::ClearRgba{}, true}}});
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, group);
  pass.draw(3);
  pass.end();
}

/// Mip 0 of the intermediate from the equirectangular source.
void convert_equirect(Run& run, const std::shared_ptr<render::Texture>& intermediate) {
  const FaceUniforms base{0, intermediate_size, run.source.texture->width(), run.source.texture->height()};
  for (std::uint32_t face = 0; face < 6; ++face) {
    FaceUniforms u = base;
    u.face_index = face;
    auto group = render::BindGroup::create(
        run.device, "env_prefilter_equirect_face", run.layouts.equirect_layout,
        {{0, run.source.view}, {1, render::BufferBinding{uniform_buffer(run.device, "env_prefilter_face_uniform", u)}}});
    draw_face(run, "equirect_to_cubemap", run.equirect, group, face_view(intermediate, 0, face));
  }
}

/// Mips 1–4 of the intermediate, each from the one above.
void build_mip_chain(Run& run, const std::shared_ptr<render::Texture>& intermediate) {
  // Must go upwards, since mip 2 samples the mip 1 that was just drawn.
  for (std::uint32_t mip = 1; mip < intermediate_mips; ++mip) {
    // Covers only the level above, with its six faces: a level cannot be sampled in the same pass
    // that renders to it.
    auto above = render::TextureView::create(
        intermediate, {"env_prefilter_mip_source", render::TextureViewDimension::Cube, mip - 1, 1, 0, 6});
    for (std::uint32_t face = 0; face < 6; ++face) {
      // The last two fields, which carry the source's width and height in convert_equirect, hold
      // the mip and 0 here. The face size halves per level: a half at mip 1, a sixteenth at mip 4.
      const FaceUniforms u{face, intermediate_size >> mip, mip, 0};
      auto group = render::BindGroup::create(
          run.device, "env_prefilter_mip_downsample", run.layouts.mip_downsample_layout,
          {{0, above}, {1, run.sampler}, {2, render::BufferBinding{uniform_buffer(run.device, "env_prefilter_mip_face_uniform", u)}}});
      draw_face(run, "mip_downsample", run.downsample, group, face_view(intermediate, mip, face));
    }
  }
}

// Diffuse and specular share this layout, so a change to the bindings affects both shaders.
// Binding 3 is the face being written.
std::shared_ptr<render::BindGroup> convolution_group(Run& run, const char* label, const char* buffer_label,
                                                     const std::shared_ptr<render::TextureView>& cube,
                                                     const SpecularUniforms& u,
                                                     std::shared_ptr<render::TextureView> target) {
  return render::BindGroup::create(run.device, label, run.layouts.convolution_layout,
                                   {{0, cube},
                                    {1, run.sampler},
                                    {2, render::BufferBinding{uniform_buffer(run.device, buffer_label, u)}},
                                    {3, std::move(target)}});
}

/// The diffuse map and every mip of the specular map from the whole intermediate cube.
void convolve(Run& run, const std::shared_ptr<render::TextureView>& cube) {
  run.encoder.push_debug_group("diffuse_convolution");
  {
    // The inner block destroys the pass before the debug group is popped on the encoder; the
    // specular loop does the same.
    render::ComputePass pass = run.encoder.begin_compute_pass();
    pass.set_pipeline(run.diffuse);
    for (std::uint32_t face = 0; face < 6; ++face) {
      // Diffuse borrows the specular uniform struct because the bind group layout is shared; it
      // fills in the face, the face size and the intermediate's size and leaves the rest zero.
      const SpecularUniforms u{face, diffuse_size, 0.0f, 0, intermediate_size, 0, 0, 0};
      pass.set_bind_group(0, convolution_group(run, "diffuse_face_conv", "diffuse_face_uniform", cube, u,
                                               face_view(run.diffuse_target.texture, 0, face)));
      pass.dispatch_workgroups(workgroups_per_axis(diffuse_size), workgroups_per_axis(diffuse_size), 1);
    }
  }
  run.encoder.pop_debug_group();
  for (std::uint32_t mip = 0; mip < specular_mips; ++mip) {
    run.encoder.push_debug_group("specular_convolution");
    {
      render::ComputePass pass = run.encoder.begin_compute_pass();
      pass.set_pipeline(run.specular);
      for (std::uint32_t face = 0; face < 6; ++face) {
        const SpecularUniforms u = specular_uniforms(face, mip);
        pass.set_bind_group(0, convolution_group(run, "specular_face_conv", "specular_face_uniform", cube, u,
                                                 face_view(run.specular_target.texture, mip, face)));
        // The count is per axis and shrinks with the mip's face size; 4 per axis would mean 16
        // groups for the face.
        pass.dispatch_workgroups(workgroups_per_axis(u.face_size), workgroups_per_axis(u.face_size), 1);
      }
    }
    run.encoder.pop_debug_group();
  }
}

/// Why `target` cannot take a map of `size`² with `mips` levels, if it cannot: the pass
/// writes 6 faces of every level as RGBA16F storage.
std::optional<std::string> target_problem(const char* name, const render::GpuImage& target, std::uint32_t size,
                                          std::uint32_t mips) {
  // Size and layer count must match exactly, but extra mips are accepted and left unwritten: a
  // target with one level too many passes, one with a level too few does not.
  const render::TextureDescriptor& d = target.texture->descriptor();
  if (d.size.width != size || d.size.height != size || d.size.depth_or_array_layers != 6 || d.mip_level_count < mips ||
      d.format != render::TextureFormat::Rgba16Float || !(d.usage & render::TextureUsage::StorageBinding))
    return fmt::format("the {} target is {}x{} with {} layers and {} mips, usage {:#x}; it must be a {}x{} RGBA16F cube "
                       "of {} mips with storage usage",
                       name, d.size.width, d.size.height, d.size.depth_or_array_layers, d.mip_level_count, d.usage,
                       size, size, mips);
  return std::nullopt;
}

}  // namespace

// Ends in one of four ways: no entry lowers the flag, missing inputs leave everything for the next
// call, an unsuitable target drops the entry, and a recorded run either finishes the entry or, in
// continuous mode, keeps it.
void env_prefilter_pass(ecs::World& render) {
  const EnvPrefilterModified& modified = render.resource<EnvPrefilterModified>();
  // The cheap exit for calls with nothing requested.
  if (!modified.flag.load()) return;
  auto* pending = render.contains_resource<PendingEnvPrefilter>() ? &render.resource<PendingEnvPrefilter>() : nullptr;
  if (!pending || !pending->entry) {
    modified.flag.store(false);
    return;
  }
  const auto* groups = render.get_resource<EnvPrefilterBindGroups>();
  const EnvPrefilterPipelines& layouts = render.resource<EnvPrefilterPipelines>();
  const render::PipelineCache& cache = render::pipeline_cache(render);
  const auto& images = render.resource<render::RenderAssets<render::GpuImage>>();
  const render::GpuImage* source = images.get(pending->entry->source.id());
  const render::GpuImage* diffuse = images.get(pending->entry->diffuse.id());
  const render::GpuImage* specular = images.get(pending->entry->specular.id());
  auto equirect = cache.get_pipeline(layouts.equirect_pipeline);
  auto downsample = cache.get_pipeline(layouts.downsample_pipeline);
  auto diffuse_pipeline = cache.get_pipeline(layouts.diffuse_pipeline);
  auto specular_pipeline = cache.get_pipeline(layouts.specular_pipeline);
  // Flag and entry stay untouched, so the next call tries again once images, bind groups and
  // pipelines have arrived.
  if (!groups || !source || !diffuse || !specular || !equirect || !downsample || !diffuse_pipeline || !specular_pipeline)
    return;

  // Targets of the wrong shape cannot be written: the request is dropped, not retried.
  auto problem = target_problem("diffuse", *diffuse, diffuse_size, 1);
  // Specular mip 0 has the intermediate's size. This check is skipped after a diffuse problem, so
  // only the first one is logged.
  if (!problem) problem = target_problem("specular", *specular, intermediate_size, specular_mips);
  if (problem) {
    TARVEN_LOG_ERROR("render_toolkit::env_prefilter", "env_prefilter: dropped entry: {}", *problem);
    // Takes the entry, so it has to come before the reset. The flag goes down as well, otherwise
    // the next call would have to find the entry gone first.
    unmark_targets(render.resource<pbr::UnfilledEnvironmentMaps>(), *pending->entry);
    pending->entry.reset();
    modified.flag.store(false);
    return;
  }

  render::RenderDevice& device = render::render_device(render);
  // Filled by position. The four pipelines have the same type, as do the three images, so swapping
  // two of them would still compile.
  Run run{device,   render::command_encoder(render), layouts, groups->sampler, equirect, downsample, diffuse_pipeline,
          specular_pipeline, *source, *diffuse, *specular};
  run.encoder.push_debug_group("env_prefilter");
  {
    render::TimeSpan span = render::time_span(render, "env_prefilter");
    // Created anew for each run. It needs RenderAttachment for the face draws and TextureBinding
    // for the mip chain and the convolutions that sample it.
    auto intermediate = render::Texture::create(
        device, {"env_prefilter_intermediate",
                 {intermediate_size, intermediate_size, 6},
                 intermediate_mips,
                 render::TextureFormat::Rgba16Float,
                 render::TextureUsage::CopySrc | render::TextureUsage::CopyDst | render::TextureUsage::TextureBinding |
                     render::TextureUsage::RenderAttachment});
    // Spans all levels and faces, unlike the single-level views in build_mip_chain. It can be made
    // before the texture has content, since it is read only when the convolutions execute.
    auto cube = render::TextureView::create(
        intermediate, {"env_prefilter_intermediate", render::TextureViewDimension::Cube, 0, intermediate_mips, 0, 6});
    convert_equirect(run, intermediate);
    build_mip_chain(run, intermediate);
    convolve(run, cube);
  }
  run.encoder.pop_debug_group();
  unmark_targets(render.resource<pbr::UnfilledEnvironmentMaps>(), *pending->entry);
  // In continuous mode the entry and the flag survive, so the next call filters the same source
  // again and picks up changes to it.
  if (render.resource<EnvPrefilterSettings>().continuous) return;
  pending->entry.reset();
  modified.flag.store(false);
  TARVEN_LOG_INFO("render_toolkit::env_prefilter", "env_prefilter: processed entry");
}

}  // namespace render_toolkit::env_prefilter
