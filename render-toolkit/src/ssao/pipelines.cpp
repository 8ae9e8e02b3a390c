/*
 * Creates the GPU objects that all views share for ambient occlusion: the lookup texture,
 * samplers, bind group layouts and pipeline descriptors. The storage format is chosen once from
 * the device's features and kept in SsaoExtPipelines, from where both the textures and the shader
 * defines take it. Two pipelines have a single form and can be queued at creation, while the
 * occlusion pipeline is specialized by sample counts and temporal jitter. Each pipeline has its
 * own layout at group 0 and the common layout at group 1, which the pass must match when it binds.
 */
#include <tuple>

#include "app_framework/render/sampler_descriptor.hpp"
#include "app_framework/render/transfer.hpp"
#include "render_toolkit/ssao/ssao_plugin.hpp"

namespace render_toolkit::ssao {

using namespace app_framework::render;

namespace {

// Vulkan's layouts know neither the float/filterable split of sampled textures, nor
// storage formats, nor minimum binding sizes: those live in the shaders.
BindGroupLayoutEntry texture(std::uint32_t binding) { return {binding, ShaderStages::Compute, SampledTextureBinding{}}; }
BindGroupLayoutEntry storage_texture(std::uint32_t binding) {
  return {binding, ShaderStages::Compute, StorageTextureBinding{}};
}
// A dynamic binding takes its offset when the group is set, so one bind group can serve different
// elements of a shared uniform buffer.
BindGroupLayoutEntry uniform(std::uint32_t binding, bool dynamic) {
  return {binding, ShaderStages::Compute, UniformBufferBinding{.has_dynamic_offset = dynamic}};
}
BindGroupLayoutEntry sampler(std::uint32_t binding) { return {binding, ShaderStages::Compute, SamplerBinding{}}; }

// The define has to agree with the format the textures are created with; a format other than
// R16Float adds no define.
std::vector<std::string> storage_defs(TextureFormat format) {
  if (format == TextureFormat::R16Float) return {"USE_R16FLOAT"};
  return {};
}

}  // namespace

// Orders keys by the counts after clamping, not by the quality level itself, so levels that run
// alike share one pipeline. With equal jitter, Custom with 3 slices and 3 samples is equivalent to
// High, and 0 slices to 1.
bool SsaoExtPipelineKey::operator<(const SsaoExtPipelineKey& other) const {
  const SsaoSampleCounts a = ssao_sample_counts(quality_level), b = ssao_sample_counts(other.quality_level);
  return std::tie(a.slice_count, a.samples_per_slice_side, temporal_jitter) <
         std::tie(b.slice_count, b.samples_per_slice_side, other.temporal_jitter);
}

TextureFormat ssao_storage_format(const RenderDevice& device) {
  // r16f is an extended storage format: the shaders may declare it only with the feature.
  const bool storable = device.features().shaderStorageImageExtendedFormats &&
                        (device.format_features(vk_format(TextureFormat::R16Float)) &
                         VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT) != 0;
  // The feature alone is not enough: the device must also report storage image support for this
  // format, or the wider R32Float is used.
  return storable ? TextureFormat::R16Float : TextureFormat::R32Float;
}

// Reads the layouts and the storage format from this object, so they have to be set before the
// call.
ComputePipelineDescriptor SsaoExtPipelines::fixed_pipeline_descriptor(bool preprocess) const {
  if (preprocess)
    return {"ssao_preprocess_depth_pipeline",
            {{preprocess_depth_layout, common_layout}},
            {"render_toolkit/ssao/preprocess_depth", "preprocess_depth", storage_defs(storage_format)}};
  return {"ssao_spatial_denoise_pipeline",
          {{spatial_denoise_layout, common_layout}},
          {"render_toolkit/ssao/spatial_denoise", "spatial_denoise", storage_defs(storage_format)}};
}

// Temporal jitter becomes a shader define while the counts become constants, so the same shader
// entry point serves all quality levels.
ComputePipelineDescriptor SsaoExtPipelines::specialize(const SsaoExtPipelineKey& key) const {
  const SsaoSampleCounts counts = ssao_sample_counts(key.quality_level);
  std::vector<std::string> defs;
  if (key.temporal_jitter) defs.push_back("TEMPORAL_JITTER");
  for (std::string& def : storage_defs(storage_format)) defs.push_back(std::move(def));
  ShaderSource shader{"render_toolkit/ssao/ssao", "ssao", std::move(defs)};
  // Constant ids 0 and 1 carry the clamped counts, so a request for 0 slices reaches the shader as
  // 1.
  shader.uint_constants = {{0, counts.slice_count}, {1, counts.samples_per_slice_side}};
  return {"ssao_ssao_pipeline", {{ssao_layout, common_layout}}, std::move(shader)};
}

// The format and layouts are filled in before the end, where the queued descriptors read them.
// With a null cache the textures, samplers and layouts are still created, but nothing is queued
// and both pipeline ids keep their default value.
SsaoExtPipelines make_ssao_pipelines(RenderDevice& device, TextureFormat storage_format, PipelineCache* cache) {
  SsaoExtPipelines p;
  p.storage_format = storage_format;
  p.hilbert_index_lut = Texture::create(
      device, {"ssao_hilbert_index_lut", {64, 64, 1}, 1, TextureFormat::R16Uint,
               TextureUsage::TextureBinding | TextureUsage::CopyDst});
  const std::vector<std::uint16_t> lut = hilbert_index_lut();
  // The table holds one 16-bit value per texel, row after row, which is the tightly packed form of
  // an R16Uint image.
  write_texture(device, p.hilbert_index_lut, 0, 0, std::as_bytes(std::span(lut)));
  p.hilbert_index_lut_view = TextureView::create(p.hilbert_index_lut);
  p.point_clamp_sampler = Sampler::create(device, SamplerDescriptor{.label = "point_clamp_sampler"});
  p.linear_clamp_sampler = Sampler::create(
      device, SamplerDescriptor{.label = "linear_clamp_sampler", .mag_filter = FilterMode::Linear, .min_filter = FilterMode::Linear});
  // The binding numbers in the layouts below have to agree with the entries that
  // prepare_ssao_bind_groups supplies and with the shaders.
  auto layout = [&](std::string label, std::vector<BindGroupLayoutEntry> entries) {
    return BindGroupLayout::create(device, std::move(label), std::move(entries));
  };
  // 0 point_clamp_sampler, 1 linear_clamp_sampler, 2 view, 3 viewport size.
  p.common_layout = layout("ssao_common_bind_group_layout", {sampler(0), sampler(1), uniform(2, true), uniform(3, true)});
  // 0 input_depth, 1–5 preprocessed_depth_mip0 … mip4.
  p.preprocess_depth_layout =
      layout("ssao_preprocess_depth_bind_group_layout", {texture(0), storage_texture(1), storage_texture(2),
                                                         storage_texture(3), storage_texture(4), storage_texture(5)});
  // 0 preprocessed_depth, 1 normals, 2 hilbert_index_lut, 3 ambient_occlusion,
  // 4 depth_differences, 5 globals, 6 settings.
  p.ssao_layout = layout("ssao_ssao_bind_group_layout", {texture(0), texture(1), texture(2), storage_texture(3),
                                                         storage_texture(4), uniform(5, false), uniform(6, false)});
  // 0 ambient_occlusion_noisy, 1 depth_differences, 2 ambient_occlusion.
  p.spatial_denoise_layout =
      layout("ssao_spatial_denoise_bind_group_layout", {texture(0), texture(1), storage_texture(2)});
  // The occlusion pipeline cannot be queued here, since its key depends on a view's settings;
  // prepare_ssao_pipelines requests it later.
  if (cache) {
    p.preprocess_depth_pipeline = cache->queue_compute_pipeline(p.fixed_pipeline_descriptor(true));
    p.spatial_denoise_pipeline = cache->queue_compute_pipeline(p.fixed_pipeline_descriptor(false));
  }
  return p;
}

}  // namespace render_toolkit::ssao
