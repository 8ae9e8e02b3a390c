#pragma once

// The pipeline clouds are drawn with: the mesh pipeline for the view's key and the quad's
// layout, with the point shader, one position attribute, the cloud's group 3, standard
// alpha blending, no culling and no depth writes (the depth test stays).

#include <memory>
#include <utility>

#include "app_framework/mesh/mesh.hpp"
#include "app_framework/pbr/mesh_pipeline.hpp"
#include "app_framework/render/pipeline_cache.hpp"

namespace point_render {

struct DefaultPointCloudPipeline {
  app_framework::pbr::MeshPipeline mesh_pipeline;
  std::shared_ptr<app_framework::render::BindGroupLayout> points_layout;

  /// "default_point_cloud_pipeline".
  app_framework::render::RenderPipelineDescriptor specialize(app_framework::pbr::MeshPipelineKey key,
                                                             const app_framework::mesh::MeshVertexLayoutKey& layout) const;
};

/// The render world's point pipelines, one per key and layout.
struct PointCloudPipelines {
  app_framework::render::SpecializedPipelines<
      std::pair<app_framework::mesh::MeshVertexLayoutKey, app_framework::pbr::MeshPipelineKey>>
      pipelines;
};

}  // namespace point_render
