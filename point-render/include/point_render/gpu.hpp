#pragma once

// A cloud's GPU side (render world): its points in a storage buffer of `capacity`
// records, its transform in a uniform buffer, and the bind group over both (group 3 of
// the point pipeline). Made on the cloud's first prepared frame; the transform is
// written every frame, the points only when the revision changes, and the buffers made
// again only when the points outgrow `capacity` (a shrinking cloud keeps it).

#include <cstdint>
#include <memory>

#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/buffer.hpp"
#include "point_render/point_cloud.hpp"

namespace point_render {

struct GpuPointCloud {
  std::shared_ptr<app_framework::render::Buffer> points_buffer;     ///< "point cloud storage buffer"
  std::shared_ptr<app_framework::render::Buffer> transform_buffer;  ///< "point cloud transform buffer"
  std::shared_ptr<app_framework::render::BindGroup> bind_group;     ///< "point cloud bind group"
  std::uint64_t revision = 0;
  std::uint32_t point_count = 0;  ///< the points drawn
  std::uint32_t capacity = 0;     ///< the records points_buffer holds, at least 1
};

/// "point_cloud_points_layout": binding 0 the points (read-only storage, vertex and
/// fragment stages), binding 1 the transform (uniform, vertex stage).
struct PointCloudLayouts {
  std::shared_ptr<app_framework::render::BindGroupLayout> points_layout;
};

/// The buffers filled with `cloud`'s points (one zero record for an empty cloud: a
/// storage buffer cannot be empty) and `transform`, and their bind group.
GpuPointCloud create_gpu_point_cloud(app_framework::render::RenderDevice& device, const PointCloudLayouts& layouts,
                                     const PointCloud& cloud, const PointCloudTransform& transform);

}  // namespace point_render
