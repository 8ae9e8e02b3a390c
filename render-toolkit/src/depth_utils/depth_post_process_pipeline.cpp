#include "app_framework/render/fullscreen.hpp"
#include "render_toolkit/depth_utils/depth_render_settings.hpp"

namespace render_toolkit::depth_utils {

using namespace app_framework::render;

DepthPostProcessPipeline make_depth_post_process_pipeline(RenderDevice& device) {
  const std::uint32_t fragment = ShaderStages::Fragment;
  DepthPostProcessPipeline pipeline;
  pipeline.layout = BindGroupLayout::create(device, "depth_post_process_bind_group_layout",
                                            {{0, fragment, SampledTextureBinding{}},
                                             {1, fragment, SamplerBinding{}},
                                             {2, fragment, UniformBufferBinding{.has_dynamic_offset = true}}});
  // The framework's default sampler: nearest, clamped to the edge, no label.
  pipeline.sampler = Sampler::create(device, SamplerDescriptor{});
  return pipeline;
}

RenderPipelineDescriptor DepthPostProcessPipeline::specialize(TextureFormat format) const {
  RenderPipelineDescriptor d;
  d.label = "depth_post_process_pipeline";
  d.layout.bind_group_layouts = {layout};
  d.vertex = fullscreen_vertex_shader();
  d.fragment = ShaderSource{"render_toolkit/depth_utils/depth_post_processing", "fragment", {}};
  d.targets = {{format, BlendMode::Replace}};
  return d;
}

}  // namespace render_toolkit::depth_utils
