#pragma once

// Batched cameras: one camera draws every world of a batch of identical worlds into its
// own tile of one texture. The tiles form a grid, x fastest, row 0 at the top; view i
// (world i) is drawn into tile i with the camera's projection times world i's view
// matrix, and each mesh with world i's transform, both picked from buffers whose slots
// are `batch_uniform_stride` bytes apart.
//
// Batched cameras keep Camera3d (its view bindings light every tile from the camera's
// own position) and run the render schedule Batch3d, where the override pass draws each
// of their meshes in one instanced draw, instance i for view i: the viewport spans the
// grid, groups 4 and 5 point at the first slot of the camera's and the mesh's blocks, and
// the vertex stage reads slot i of each, moves the position into tile i and clips it to
// the tile (batch_render.vert). A batched camera with a ViewResolveKey then shows its
// product in its picture, tonemapped (resolve.hpp).
//
//   PostUpdate        basic_render::configure_batch_camera_render_graph (main world)
//   ExtractSchedule   basic_render::extract_batch_cameras, BatchedTransform of every entity
//   Queue             basic_render::mark_batched_view_shadow_receivers
//   PrepareResources  basic_render::prepare_batch_view_uniforms, prepare_batch_mesh_uniforms
//   PrepareBindGroups basic_render::prepare_batch_view_bindgroup, prepare_batch_mesh_bindgroup

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <Eigen/Core>

#include "app_framework/app/app.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/dynamic_uniform_buffer.hpp"
#include "app_framework/render/pipeline.hpp"
#include "app_framework/transform/transform.hpp"
#include "tarven_utils/type_name.hpp"

namespace basic_render {

/// Pixel coordinates or sizes: (x, y) or (width, height).
using PixelPair = std::array<std::uint32_t, 2>;

/// A batched camera's tiles and per-world view matrices (main world).
struct BatchedCamera {
  /// Replaces the camera's own projection when set.
  std::optional<Eigen::Matrix4f> clip_from_view;
  /// Top-left pixel of each tile, in tile order.
  std::vector<PixelPair> physical_positions;
  /// One view matrix per world, index = world index.
  std::vector<Eigen::Matrix4f> view_from_worlds;
  PixelPair physical_size{0, 0};
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;

  /// `columns` × `rows` tiles of (width / columns) × (height / rows) pixels (the
  /// remainders are covered by no tile). Faults on zero columns or rows.
  static BatchedCamera grid(std::uint32_t columns, std::uint32_t rows, std::uint32_t width, std::uint32_t height,
                            std::vector<Eigen::Matrix4f> view_from_worlds);
};

/// A batched camera in the render world, rewritten every frame.
struct ExtractedBatchCamera {
  std::vector<PixelPair> physical_positions;
  /// clip_from_view · view_from_world of every world, in order.
  std::vector<Eigen::Matrix4f> clip_from_worlds;
  PixelPair physical_size{0, 0};
  /// The number of views drawn: one per clip_from_worlds entry, view i into tile i.
  std::size_t view_count = 0;
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
};

/// A batched mesh's transform in every world, index = world index.
struct BatchedTransform {
  std::vector<app_framework::transform::Transform> transforms;
};

/// The render schedule of batched cameras.
inline constexpr std::string_view Batch3d = "Batch3d";
/// The framework's 3-D view phases that Batch3d runs, in this order: the override pass
/// draws in the main pass; post-processing resolves the product into the view's picture
/// and tonemaps it; the camera driver's final copy or blit into the target follows.
inline constexpr std::string_view batch_3d_sets[] = {
    app_framework::render::Core3dSet::Prepass, app_framework::render::Core3dSet::MainOpaquePass,
    app_framework::render::Core3dSet::EarlyPostProcess, app_framework::render::Core3dSet::PostProcess};

/// The tile count of the batched camera extracted last (render world): the number of
/// mesh matrix slots each batched mesh is given (more when it has more worlds).
struct BatchSceneCount {
  std::size_t count = 0;
};

/// A batched camera's or mesh's slot offsets in its buffer, entry i for view or world i,
/// one slot after another (render world, rewritten every frame).
struct BatchUniformOffsets {
  std::vector<std::uint32_t> offsets;
};
/// The bind group over a batched camera's or mesh's buffer: a window of `slots` slots
/// that the dynamic offset of the first one moves.
struct BatchUniformBindGroup {
  std::shared_ptr<app_framework::render::BindGroup> group;
  std::uint32_t slots = 0;
};

/// The clip-from-world matrices of every batched camera's views, each camera's in one
/// block of consecutive slots (read through a storage binding).
struct BatchViewUniformBuffer {
  app_framework::render::DynamicUniformBuffer matrices;
};
/// The world-from-local matrices of every batched mesh's worlds, each mesh's in one block
/// of as many slots as the largest (BatchSceneCount at least), the rest unused.
struct BatchMeshUniformBuffer {
  app_framework::render::DynamicUniformBuffer matrices;
  std::uint32_t slots_per_mesh = 0;
};

/// The push constants of batched pipelines' vertex stage: columns, rows and a slot's
/// size in vec4s (u32 each, then one unused).
inline constexpr std::uint32_t batch_grid_bytes = 16;

/// Groups 4 and 5 of batched pipelines and their vertex stage (render world).
struct BatchRenderPipeline {
  std::shared_ptr<app_framework::render::BindGroupLayout> view_layout;  ///< "batch_view_uniform_layout"
  std::shared_ptr<app_framework::render::BindGroupLayout> mesh_layout;  ///< "batch_mesh_uniform_layout"
  app_framework::render::ShaderSource shader;
};

/// The render-world form of `camera`: its own `clip_from_view` or else `projection`
/// times every view matrix. Faults when it has more views than tiles.
ExtractedBatchCamera extract_batch_camera(const BatchedCamera& camera, const Eigen::Matrix4f& projection);

/// Tiles per row (and rows) of a square grid with room for `world_count` tiles:
/// ⌈√n⌉, from the single-precision root t = ⌊√n⌋ plus one when t² < n.
std::uint32_t tiles_per_row(std::size_t world_count);

/// The distance between two matrix slots of the batch buffers: the smallest multiple of
/// the device's minimum buffer-offset `alignment` (uniform and storage) that holds 64 bytes.
std::uint64_t batch_uniform_stride(std::uint64_t alignment);

/// The column-major world-from-local matrix of a transform: translation · rotation · scale.
Eigen::Matrix4f world_from_local(const app_framework::transform::Transform& transform);

/// Batched cameras, their uniforms and the multi-view draw of the override pass.
/// Installed by OverrideCorePlugin.
class MultiViewPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace basic_render

TARVEN_TYPE_NAME(basic_render::MultiViewPlugin, "basic_render::MultiViewPlugin");
TARVEN_TYPE_NAME(basic_render::BatchedTransform, "basic_render::BatchedTransform");
TARVEN_TYPE_NAME(basic_render::BatchedCamera, "basic_render::BatchedCamera");
TARVEN_TYPE_NAME(basic_render::ExtractedBatchCamera, "basic_render::ExtractedBatchCamera");
