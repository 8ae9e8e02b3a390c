/*
 * Builds what mesh pipelines have in common and turns a pipeline key plus a mesh's vertex layout
 * into a full pipeline description. MeshPipeline::create makes the bind group layouts and a buffer
 * of zeros once per device; specialize then describes either a prepass or a forward pipeline with
 * them. apply_material_settings has to run after specialize, because it overwrites the cull mode
 * set there and adds the depth bias.
 */
#include "app_framework/pbr/mesh_pipeline.hpp"
#include "app_framework/pbr/view_meshes.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include "app_framework/render/transfer.hpp"
#include "app_framework/render/view.hpp"
#include "shadow_render.hpp"

namespace app_framework::pbr {

using namespace render;

MeshPipeline MeshPipeline::create(RenderDevice& device) {
  const std::uint32_t all = ShaderStages::Vertex | ShaderStages::Fragment;
  const UniformBufferBinding dynamic{.has_dynamic_offset = true};
  MeshPipeline p;
  // All four uniforms take dynamic offsets, so one bind group can serve many views, with the
  // offsets chosen at bind time.
  p.view_layout = BindGroupLayout::create(device, "mesh view",
                                          {{0, all, dynamic}, {1, all, dynamic}, {2, all, dynamic}, {3, all, dynamic}});
  std::vector<BindGroupLayoutEntry> array_entries{{0, ShaderStages::Fragment, SampledTextureBinding{}},
                                                  {1, ShaderStages::Fragment, SampledTextureBinding{}},
                                                  {2, ShaderStages::Fragment, SamplerBinding{}}};
  // The shadow entries follow the two textures and the sampler, so their binding numbers must not
  // collide with 0 to 2.
  std::ranges::copy(shadow_view_layout_entries(), std::back_inserter(array_entries));
  p.view_binding_array_layout = BindGroupLayout::create(device, "mesh view binding array", std::move(array_entries));
  p.mesh_layout = BindGroupLayout::create(device, "mesh", {{0, all, dynamic}});
  // 64 bytes cover the widest attribute, a Float32x4 of 16 bytes, which is read at offset 0.
  p.zero_vertex_buffer = Buffer::create(device, {"zero vertex", 64, BufferUsage::Vertex | BufferUsage::CopyDst});
  const std::vector<std::byte> zeros(64);
  write_buffer(device, p.zero_vertex_buffer, 0, zeros);
  return p;
}

namespace {

VertexFormat attribute_format(mesh::VertexAttribute a) {
  switch (a) {
    case mesh::VertexAttribute::Position:
    case mesh::VertexAttribute::Normal: return VertexFormat::Float32x3;
    case mesh::VertexAttribute::Uv0: return VertexFormat::Float32x2;
    case mesh::VertexAttribute::Tangent:
    case mesh::VertexAttribute::Color: return VertexFormat::Float32x4;
  }
  return VertexFormat::Float32x4;
}

BlendMode blend_mode(BlendModeKey key) {
  switch (key) {
    case BlendModeKey::Opaque: return BlendMode::Replace;
    case BlendModeKey::PremultipliedAlpha: return BlendMode::PremultipliedAlpha;
    case BlendModeKey::Multiply: return BlendMode::Multiply;
    case BlendModeKey::Alpha: return BlendMode::Alpha;
    case BlendModeKey::Additive: return BlendMode::PremultipliedAlpha;  // alpha 0: c + d
  }
  return BlendMode::Replace;
}

}  // namespace

RenderPipelineDescriptor MeshPipeline::specialize(MeshPipelineKey key, const mesh::MeshVertexLayoutKey& layout) const {
  RenderPipelineDescriptor d;
  // The position in this list is the set number: view 0, binding arrays 1, mesh 2. Layouts
  // appended later take the sets after these.
  d.layout.bind_group_layouts = {view_layout, view_binding_array_layout, mesh_layout};
  // Slot 0 holds the mesh's interleaved attributes, slot 1 the zero vertex for the rest.
  VertexBufferLayout mesh_buffer{layout.stride(), VertexStepMode::Vertex, {}};
  // With stride 0 each vertex reads the same bytes, so one small buffer serves a mesh of any size.
  VertexBufferLayout zero_buffer{0, VertexStepMode::Vertex, {}};
  // The shader location is the attribute's enum value, whether the mesh has it or not, so one
  // vertex shader fits every layout. A mesh without UVs reads (0, 0) at that location.
  for (std::uint32_t i = 0; i < mesh::vertex_attribute_count; ++i) {
    const auto a = mesh::VertexAttribute{i};
    if (layout.has(a)) mesh_buffer.attributes.push_back({attribute_format(a), layout.offset(a), i});
    else zero_buffer.attributes.push_back({attribute_format(a), 0, i});
  }
  d.vertex_buffers = {mesh_buffer, zero_buffer};
  // Constant 0 tells the shader whether colours are real; without them the attribute would read as
  // all zeros.
  d.vertex = {"app_framework/pbr/mesh", "mesh_vertex", {}, {{0, layout.has(mesh::VertexAttribute::Color)}}};
  const bool blended = key.blend_mode() != BlendModeKey::Opaque;
  if (key.has(MeshPipelineKey::PREPASS)) {
    d.label = "mesh prepass";
    std::vector<std::string> defs;
    // Each def adds its targets in a fixed order: normals, motion vectors, then the two deferred
    // ones. Absent ones leave no gap, so with motion vectors alone they are target 0, and the pass
    // must attach its textures in the same way.
    if (key.has(MeshPipelineKey::NORMAL_PREPASS)) {
      defs.push_back("NORMAL_PREPASS");
      d.targets.push_back({TextureFormat::Rgba16Float, BlendMode::Replace});
    }
    if (key.has(MeshPipelineKey::MOTION_VECTOR_PREPASS)) {
      defs.push_back("MOTION_VECTOR_PREPASS");
      d.targets.push_back({TextureFormat::Rg16Float, BlendMode::Replace});
    }
    if (key.has(MeshPipelineKey::DEFERRED_PREPASS)) {
      defs.push_back("DEFERRED_PREPASS");
      d.targets.push_back({TextureFormat::Rgba32Uint, BlendMode::Replace});
      d.targets.push_back({TextureFormat::R8Uint, BlendMode::Replace});
    }
    d.fragment = ShaderSource{"app_framework/pbr/prepass", "prepass_fragment", std::move(defs)};
  } else {
    d.label = "mesh";
    d.fragment = ShaderSource{"app_framework/pbr/pbr", "pbr_fragment", {}, shadow_filter_constants(key.shadow_filter())};
    d.targets = {{key.view_format(), blend_mode(key.blend_mode())}};
  }
  d.primitive.cull_mode = CullMode::Back;
  // GreaterEqual means that nearer surfaces have larger depth values, and equality lets a surface
  // pass against its own depth from a prepass. Blended meshes test depth but don't write it, so
  // they don't hide what is blended behind them later.
  d.depth_stencil = DepthStencilState{TextureFormat::Depth32Float, !blended, CompareFunction::GreaterEqual};
  return d;
}

void apply_material_settings(render::RenderPipelineDescriptor& descriptor, const MaterialPipelineSettings& material) {
  // No cull mode means both faces are drawn.
  descriptor.primitive.cull_mode = !material.cull_mode                ? render::CullMode::None
                                   : *material.cull_mode == Face::Front ? render::CullMode::Front
                                                                        : render::CullMode::Back;
  if (descriptor.depth_stencil) descriptor.depth_stencil->depth_bias = material.depth_bias;
}

}  // namespace app_framework::pbr
