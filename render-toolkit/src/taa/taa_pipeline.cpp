/*
 * Creates the bind group layout and samplers shared by TAA views, and describes the render
 * pipeline for a given key. The shared objects are made once by make_taa_pipeline, while
 * specialize is called for the variants that are needed. The layout, the bind group filled in
 * taa() and the shader must agree on the binding numbers.
 */
#include "render_toolkit/taa/taa_pipeline.hpp"

#include "app_framework/render/fullscreen.hpp"

namespace render_toolkit::taa {

using namespace app_framework::render;

TaaPipeline make_taa_pipeline(RenderDevice& device) {
  const std::uint32_t fragment = ShaderStages::Fragment;
  TaaPipeline pipeline;
  // Bindings 0 to 3 are the colour, history, motion vectors and depth, in that order; 4 is the
  // nearest sampler and 5 the linear one.
  pipeline.layout = BindGroupLayout::create(device, "taa_bind_group_layout",
                                            {{0, fragment, SampledTextureBinding{}},
                                             {1, fragment, SampledTextureBinding{}},
                                             {2, fragment, SampledTextureBinding{}},
                                             {3, fragment, SampledTextureBinding{}},
                                             {4, fragment, SamplerBinding{}},
                                             {5, fragment, SamplerBinding{}}});
  // Only the label is set, so its filtering rests on the descriptor's defaults.
  SamplerDescriptor nearest;
  nearest.label = "taa_nearest_sampler";
  pipeline.nearest_sampler = Sampler::create(device, nearest);
  SamplerDescriptor linear;
  linear.label = "taa_linear_sampler";
  linear.mag_filter = linear.min_filter = FilterMode::Linear;
  pipeline.linear_sampler = Sampler::create(device, linear);
  return pipeline;
}

RenderPipelineDescriptor TaaPipeline::specialize(const TaaPipelineKey& key) const {
  RenderPipelineDescriptor d;
  d.label = "taa_pipeline";
  d.layout.bind_group_layouts = {layout};
  d.vertex = fullscreen_vertex_shader();
  std::vector<std::string> defs;
  // Each flag adds one definition, so a format has up to four shader variants.
  if (key.hdr) defs.emplace_back("TONEMAP");
  if (key.reset) defs.emplace_back("RESET");
  d.fragment = ShaderSource{"render_toolkit/taa/taa", "taa", std::move(defs)};
  // Screen and history share a format because the history textures are created with the main
  // texture's. Replace stores the shader's output unchanged: mixing with the history is done in
  // the shader, not by the blend unit.
  d.targets = {{key.format, BlendMode::Replace}, {key.format, BlendMode::Replace}};
  return d;
}

}  // namespace render_toolkit::taa
