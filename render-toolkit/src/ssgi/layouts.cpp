/*
 * Builds the bind group layouts shared by pipeline creation and bind group creation, and chooses
 * the format of the hi-Z texture. Small helpers turn a binding number into a compute-only entry,
 * and make_ssgi_layouts combines these into one layout per kind of pass. The binding numbers are a
 * contract with the shaders, so an entry can't be moved here alone. The pipeline ids and the
 * blue-noise handle in the returned struct are filled later by make_screen_space_gi_pipelines.
 */
#include "app_framework/render/sampler_descriptor.hpp"
#include "render_toolkit/ssgi/pipelines.hpp"

namespace render_toolkit::ssgi {

using namespace app_framework::render;

namespace {

// Vulkan's layouts know neither the float/depth/filterable split of sampled textures,
// nor storage formats, nor minimum binding sizes: those live in the shaders.
BindGroupLayoutEntry texture(std::uint32_t binding) { return {binding, ShaderStages::Compute, SampledTextureBinding{}}; }
// A storage entry is for an image the shader accesses by texel without a sampler. The same image
// can be sampled in a later pass through a texture entry: radiance_tex is storage in the prepare
// layout and sampled in the ssr layout.
BindGroupLayoutEntry storage_texture(std::uint32_t binding) {
  return {binding, ShaderStages::Compute, StorageTextureBinding{}};
}
// Used where a pass consumes results of an earlier one. The tracing layouts read ray_list and
// ray_counters this way, while the compaction layout declares the same buffers writable.
BindGroupLayoutEntry read_only_buffer(std::uint32_t binding) {
  return {binding, ShaderStages::Compute, StorageBufferBinding{.read_only = true}};
}
// Used for the outputs of compaction and for the indirect arguments, which later dispatches read
// from the buffer.
BindGroupLayoutEntry read_write_buffer(std::uint32_t binding) {
  return {binding, ShaderStages::Compute, StorageBufferBinding{.read_only = false}};
}
// The offset is given when the group is bound, not when it is created, so one bind group can serve
// several views or denoise entries. Binding a group takes one offset per dynamic entry, in order
// of binding number: four for the common layout and one for the denoise layout.
BindGroupLayoutEntry dynamic_uniform(std::uint32_t binding) {
  return {binding, ShaderStages::Compute, UniformBufferBinding{.has_dynamic_offset = true}};
}
BindGroupLayoutEntry sampler(std::uint32_t binding) { return {binding, ShaderStages::Compute, SamplerBinding{}}; }

}  // namespace

// The answer must be used for both the texture and the shader defs, because a storage image's
// format has to agree with the one its shader declares.
TextureFormat ssgi_hi_z_format(const RenderDevice& device) {
  // The hi-Z passes write their mips as storage images, so R32Float is usable only if the device
  // reports that feature for it. Otherwise the half-precision format is taken.
  const bool storable = (device.format_features(vk_format(TextureFormat::R32Float)) &
                         VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT) != 0;
  return storable ? TextureFormat::R32Float : TextureFormat::R16Float;
}

// The format argument changes no layout, because storage entries carry no format. It is only
// recorded in the result.
ScreenSpaceGiPipelines make_ssgi_layouts(RenderDevice& device, TextureFormat hi_z_format) {
  ScreenSpaceGiPipelines p;
  // ssgi_pipeline_descriptors reads this field to choose the same shader defs as the queued
  // pipelines.
  p.hi_z_format = hi_z_format;
  // The default descriptor is used unchanged, so the filtering and addressing of this sampler are
  // whatever SamplerDescriptor defaults to.
  p.point_clamp_sampler = Sampler::create(device, SamplerDescriptor{});
  // Labels need not be unique: the two hi-Z layouts carry the same one, although they hold six and
  // three entries and can't stand in for each other.
  auto layout = [&](std::string label, std::vector<BindGroupLayoutEntry> entries) {
    return BindGroupLayout::create(device, std::move(label), std::move(entries));
  };
  // 0 point_clamp_sampler, 1 view, 2 view_prev, 3 sample_data, 4 ssgiSettings.
  p.common_layout = layout("ssgi_common_bind_group_layout", {sampler(0), dynamic_uniform(1), dynamic_uniform(2),
                                                             dynamic_uniform(3), dynamic_uniform(4)});
  // 0 raw_depth, 1–5 hi_z_mip0 … hi_z_mip4.
  p.hi_z_layout = layout("ssgi_hi_z_bind_group_layout", {texture(0), storage_texture(1), storage_texture(2),
                                                         storage_texture(3), storage_texture(4), storage_texture(5)});
  // 0 hi_z (mip 4), 1 hi_z_mip5, 2 hi_z_mip6.
  p.hi_z_additional_layout =
      layout("ssgi_hi_z_bind_group_layout", {texture(0), storage_texture(1), storage_texture(2)});
  // 0 raw_depth, 1 deferred_prepass_tex, 2 normal_tex, 3 surface_tags_tex.
  p.surface_tags_layout =
      layout("surface_tags_bind_group_layout", {texture(0), texture(1), storage_texture(2), storage_texture(3)});
  // 0 surface_tags_tex, 1 extract_roughness, 2 ray_list, 3 denoise_tile_list, 4 ray_counters.
  p.tile_compact_layout =
      layout("tile_compact_bind_group_layout", {texture(0), read_write_buffer(1), read_write_buffer(2),
                                                read_write_buffer(3), read_write_buffer(4)});
  // 0 raw_depth, 1 prev_radiance_tex, 2 radiance_tex.
  p.prepare_layout = layout("prepare_bind_group_layout", {texture(0), texture(1), storage_texture(2)});
  // 0 normals, 1 hi_z_depth, 2 radiance_tex, 3 blue_noise, 4 extract_tags, 5 ray_list,
  // 6 ray_counters, 7 ssr, 8 pdf_tex.
  p.ssr_layout = layout("ssr_bind_group_layout",
                        {texture(0), texture(1), texture(2), texture(3), read_only_buffer(4), read_only_buffer(5),
                         read_only_buffer(6), storage_texture(7), storage_texture(8)});
  // 0 normals, 1 hi_z_depth, 2 radiance_tex, 3 blue_noise, 4 denoise_tile_list,
  // 5 surface_tags_tex, 6 pdf_tex, 7 ssr, 8 ray_counters.
  p.ssr_spatial_layout = layout("ssr_spatial_bind_group_layout",
                                {texture(0), texture(1), texture(2), texture(3), read_only_buffer(4), texture(5),
                                 texture(6), storage_texture(7), read_only_buffer(8)});
  // 0 normals, 1 hi_z_depth, 2 radiance_tex, 3 blue_noise, 4 denoise_tile_list,
  // 5 surface_tags_tex, 6 ssid, 7 ray_counters.
  p.indirect_spatial_layout = layout("indirect_spatial_bind_group_layout",
                                     {texture(0), texture(1), texture(2), texture(3), read_only_buffer(4), texture(5),
                                      storage_texture(6), read_only_buffer(7)});
  // 0 normals, 1 hi_z_depth, 2 radiance_tex, 3 blue_noise, 4 ray_list, 5 ray_counters, 6 ssid.
  p.ssid_layout = layout("ssid_bind_group_layout", {texture(0), texture(1), texture(2), texture(3),
                                                    read_only_buffer(4), read_only_buffer(5), storage_texture(6)});
  // 0 motion_vector_tex, 1 raw_depth, 2 radiance_tex, 3 prev_radiance_tex,
  // 4 denoise_tile_list, 5 surface_tags_tex, 6 combine_radiance_tex, 7 ray_counters, 8 prev_depth.
  p.temporal_layout = layout("temporal_bind_group_layout",
                             {texture(0), texture(1), texture(2), texture(3), read_only_buffer(4), texture(5),
                              storage_texture(6), read_only_buffer(7), texture(8)});
  // 0 normals, 1 hi_z_depth, 2 noise_radiance_tex, 3 denoise_tile_list, 4 radiance_tex, 5 ray_counters.
  p.denoise_layout = layout("denoise_bind_group_layout", {texture(0), texture(1), texture(2), read_only_buffer(3),
                                                          storage_texture(4), read_only_buffer(5)});
  // 0 denoise_params.
  p.denoise_dynamic_layout = layout("denoise_dynamic_bind_group_layout", {dynamic_uniform(0)});
  // 0 depths, 1 normals, 2 irradiance_tex, 3 radiance_tex, 4 deferred_prepass_tex, 5 ssgi, 6 ssao.
  p.upsample_layout = layout("upsample_bind_group_layout", {texture(0), texture(1), texture(2), texture(3), texture(4),
                                                            storage_texture(5), storage_texture(6)});
  // 0 ray_counters, 1 indirect_args.
  p.indirect_args_layout = layout("indirect_args_bind_group_layout", {read_only_buffer(0), read_write_buffer(1)});
  return p;
}

}  // namespace render_toolkit::ssgi
