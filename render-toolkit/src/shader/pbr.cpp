/*
 * Extends the standard PBR material with an optional detail normal map. The material traits start
 * from the standard layout, bind group entries and pipeline settings, then add three bindings, a
 * shader def and a settings bit. Whether the material has a detail texture decides the def, the
 * bit and the resources bound, so these must keep using the same condition. The plugin registers
 * the two shader modules that the traits name.
 */
#include "render_toolkit/shader/pbr.hpp"

#include <span>

#include "app_framework/reflect/type_registry.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/render_asset.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "render_toolkit/shader/embedded_shaders.hpp"

APP_FRAMEWORK_REFLECT_AT_LOAD(render_toolkit::shader::Pbr, register_type);

namespace render_toolkit::shader {

void PbrShaderPlugin::build(app_framework::app::App& app) {
  // Module names are matched in full, so registering pbr does not bring in pbr_prepass. The
  // strings must equal those returned by fragment_shader and prepass_fragment_shader.
  register_embedded_shaders(app, "render_toolkit/render/pbr");
  register_embedded_shaders(app, "render_toolkit/render/pbr_prepass");
}

}  // namespace render_toolkit::shader

namespace app_framework::pbr {

using render_toolkit::shader::ExtendedPbrMaterial;

namespace {

bool draws_detail(const ExtendedPbrMaterial& m) { return m.extension.detail_normal_map_texture.has_value(); }

std::vector<std::string> detail_defs(const ExtendedPbrMaterial& m) {
  if (!draws_detail(m)) return {};
  return {render_toolkit::shader::detail_normal_map_def};
}

}  // namespace

std::vector<render::BindGroupLayoutEntry> MaterialTraits<ExtendedPbrMaterial>::layout_entries() {
  using namespace render;
  std::vector<BindGroupLayoutEntry> entries = Standard::layout_entries();
  // These three slots are added whether or not the material has a detail map, so one layout serves
  // both cases. bind_group_entries must fill the same numbers with the same kinds of resource.
  entries.push_back({50, ShaderStages::Fragment, UniformBufferBinding{}});
  entries.push_back({51, ShaderStages::Fragment, SampledTextureBinding{}});
  entries.push_back({52, ShaderStages::Fragment, SamplerBinding{}});
  return entries;
}

std::expected<std::vector<render::BindGroupEntry>, render::PrepareAssetError>
MaterialTraits<ExtendedPbrMaterial>::bind_group_entries(const ExtendedPbrMaterial& m, ecs::World& render) {
  using namespace render;
  auto entries = Standard::bind_group_entries(m.base, render);
  // An error from the base material, such as a request to retry, is passed on before anything is
  // created for the extension.
  if (!entries) return entries;
  // Without a detail map the detail branch is not compiled in; its slots take the base
  // colour's texture and sampler (a texture or the white fallback), which nothing reads.
  BindingResource texture, sampler;
  for (const BindGroupEntry& entry : *entries) {
    if (entry.binding == 1) texture = entry.resource;
    if (entry.binding == 5) sampler = entry.resource;
  }
  if (const auto& detail = m.extension.detail_normal_map_texture) {
    const GpuImage* gpu = render.resource<RenderAssets<GpuImage>>().get(detail->id());
    // The detail image has no GPU copy yet, so preparation is put off to a later update rather
    // than binding the base texture in its place.
    if (!gpu) return std::unexpected(RetryNextUpdate{});
    texture = gpu->view;
    sampler = gpu->sampler;
  }
  RenderDevice& device = render_device(render);
  const render_toolkit::shader::Vec4& scale = m.extension.detail;
  const std::array<float, 4> uniform{scale.x, scale.y, scale.z, scale.w};
  // Holds four floats, 16 bytes, taken from the extension's detail vector. A new buffer is made
  // each time the bind group entries are built.
  auto buffer = Buffer::create(device, {"pbr detail", sizeof uniform, BufferUsage::Uniform | BufferUsage::CopyDst});
  write_buffer(device, buffer, 0, std::as_bytes(std::span(uniform)));
  entries->push_back({50, BufferBinding{buffer}});
  entries->push_back({51, texture});
  entries->push_back({52, sampler});
  return entries;
}

render::ShaderSource MaterialTraits<ExtendedPbrMaterial>::fragment_shader(const ExtendedPbrMaterial& m) {
  return {"render_toolkit/render/pbr", "pbr_fragment", detail_defs(m)};
}

render::ShaderSource MaterialTraits<ExtendedPbrMaterial>::prepass_fragment_shader(const ExtendedPbrMaterial& m) {
  return {"render_toolkit/render/pbr_prepass", "prepass_fragment", detail_defs(m)};
}

MaterialPipelineSettings MaterialTraits<ExtendedPbrMaterial>::pipeline_settings(const ExtendedPbrMaterial& m) {
  MaterialPipelineSettings settings = standard_material_pipeline_settings(m.base);
  // The shader defs differ with and without a detail map, so the settings must differ too;
  // otherwise two materials with different shaders would carry equal settings.
  if (draws_detail(m)) settings.bits |= render_toolkit::shader::detail_normal_map_bit;
  return settings;
}

}  // namespace app_framework::pbr
