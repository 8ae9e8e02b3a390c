#include "point_render/default_pipeline.hpp"

namespace point_render {

using namespace app_framework;

render::RenderPipelineDescriptor DefaultPointCloudPipeline::specialize(pbr::MeshPipelineKey key,
                                                                       const mesh::MeshVertexLayoutKey& layout) const {
  render::RenderPipelineDescriptor d = mesh_pipeline.specialize(key, layout);
  d.label = "default_point_cloud_pipeline";
  d.vertex = render::ShaderSource{"point_render/point_cloud", "vertex", {}};
  d.vertex_buffers = {{12, render::VertexStepMode::Vertex, {{render::VertexFormat::Float32x3, 0, 0}}}};
  d.fragment = render::ShaderSource{"point_render/point_cloud", "fragment", {}};
  d.targets.at(0).blend = render::BlendMode::Alpha;
  d.layout.bind_group_layouts.push_back(points_layout);
  d.primitive.cull_mode = render::CullMode::None;
  if (d.depth_stencil) d.depth_stencil->depth_write_enabled = false;
  return d;
}

}  // namespace point_render
