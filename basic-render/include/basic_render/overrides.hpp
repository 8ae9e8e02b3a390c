#pragma once

// The override pass: a 3-D camera that carries `OverridePass` and `CameraRenderMode`
// draws its meshes once more, after its transparent pass, into images of its own:
// segmentation ids into `color_image`, or depth only, converted to linear depth in
// `depth_image` (depth.hpp). Each mesh is drawn with the framework's mesh pipeline
// for the view's key and the mesh, with the fragment stage and group 3 replaced by the
// mode's; the pipelines are cached per view and mesh entity and made again when the
// dirty-specialisation tracker lists the entity or the view changes mode.
//
// Render world, per frame:
//   ExtractSchedule    basic_render::extract_cameras (OverridePass of a non-zero size),
//                      basic_render::extract_camera_phases (one phase per override view)
//   PrepareAssets      basic_render::check_views_need_specialization
//   Queue              basic_render::specialize_phase, basic_render::queue_phase (both
//                      before the PBR queue, which empties the tracker)
//   PrepareResources   basic_render::prepare_override_3d_depth_textures
//   Core3d             basic_render::override_pass, after the transparent pass
// OverrideCorePlugin installs it with the depth, segmentation and post-resolve plug-ins.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/handle.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/mesh/mesh.hpp"
#include "app_framework/mesh/slab_allocator.hpp"
#include "app_framework/pbr/material.hpp"
#include "app_framework/pbr/material_plugin.hpp"
#include "app_framework/pbr/mesh_pipeline.hpp"
#include "app_framework/render/cached_pipeline_id.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/phase.hpp"
#include "app_framework/render/pipeline_cache.hpp"
#include "app_framework/render/texture_cache.hpp"
#include "basic_render/depth.hpp"
#include "basic_render/multi_view.hpp"
#include "basic_render/segmentation.hpp"
#include "tarven_utils/type_name.hpp"

namespace basic_render {

/// What a camera's override pass produces (main and render world, one byte).
enum class CameraRenderMode : std::uint8_t {
  Color = 0,         ///< shaded colour: drawn by batched cameras only
  Segmentation = 1,  ///< each mesh's segmentation id into `color_image` (R32Uint)
  Depth = 2,         ///< depth only, converted into `depth_image` (R32Float)
  ColorDepth = 3,    ///< as Color, and the depth conversion: batched cameras only
};

/// Whether a camera in `mode` is drawn by the override pass: a batched one always.
constexpr bool drawn_by_override(CameraRenderMode mode, bool batched = false) {
  return batched || mode == CameraRenderMode::Segmentation || mode == CameraRenderMode::Depth;
}
/// Whether `mode` converts the override depth into `depth_image`.
constexpr bool converts_depth(CameraRenderMode mode) {
  return mode == CameraRenderMode::Depth || mode == CameraRenderMode::ColorDepth;
}

/// Where a camera's override products go (main world; copied to its render twin while
/// both sizes are non-zero). The images are `width` × `height`.
struct OverridePass {
  std::optional<app_framework::asset::Handle<app_framework::image::Image>> color_image;
  std::optional<app_framework::asset::Handle<app_framework::image::Image>> depth_image;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

/// The override pass's own depth attachment of a view (reversed Depth32Float), taken
/// from the texture cache each frame and cleared to `clear`.
struct OverrideDepthTexture {
  app_framework::render::CachedTexture texture;
  std::optional<float> clear = 0.0f;
};

/// The binned phase of the override pass: batch sets by draw function, pipeline and the
/// mesh's slabs, bins by mesh.
struct OverrideBatchSetKey {
  app_framework::render::DrawFunctionId draw_function = 0;
  app_framework::render::CachedPipelineId pipeline = 0;
  app_framework::mesh::SlabId vertex_slab = 0;
  std::optional<app_framework::mesh::SlabId> index_slab;
  auto operator<=>(const OverrideBatchSetKey&) const = default;
};
struct Opaque3dOverridePass {
  using BatchSetKey = OverrideBatchSetKey;
  using BinKey = app_framework::render::MeshBinKey;
};
using OverridePhase = app_framework::render::BinnedRenderPhase<Opaque3dOverridePass>;
using OverrideItem = app_framework::render::BinnedPhaseItem<Opaque3dOverridePass>;
using OverrideDrawFunctions = app_framework::render::DrawFunctions<Opaque3dOverridePass, OverrideItem>;

/// The key an override pipeline is specialised by (with the mesh's vertex layout).
struct OverrideMaterialPipelineKey {
  /// The material's own part: its type tells cache entries apart; its settings give the
  /// pipeline the material's culled face and depth bias.
  std::string_view material_type;
  app_framework::pbr::MaterialPipelineSettings material;
  /// The view's key, the material's alpha-mode bits.
  std::uint64_t mesh_key = 0;
  CameraRenderMode mode = CameraRenderMode::Segmentation;
  /// A batched view's pipeline: the multi-view vertex stage and groups 4–5.
  bool batched = false;
  auto operator<=>(const OverrideMaterialPipelineKey&) const = default;
};

/// What the override pipelines are made from (render world, made at render start-up).
struct OverridePipeline {
  app_framework::pbr::MeshPipeline mesh_pipeline;
  OverrideSegmentationPipeline segmentation;
  OverrideDepthPipeline depth;
  /// Group 3 of depth-only pipelines: "Empty Bind Group Layout", and a group of it.
  std::shared_ptr<app_framework::render::BindGroupLayout> empty_layout;
  std::shared_ptr<app_framework::render::BindGroup> empty_group;
};

struct OverridePipelineSpecializer {
  const OverridePipeline& pipeline;
  /// What batched keys add (needed by them only).
  const BatchRenderPipeline* batch = nullptr;
  /// The mesh's material (needed by the colour modes only).
  const app_framework::pbr::PreparedMaterial* material = nullptr;
  /// The mesh pipeline for `key.mesh_key` and `layout`, labelled "Override Pipeline":
  ///   Segmentation  group 3 = "id_layout", the segmentation fragment stage, one R32Uint target
  ///   Depth         group 3 = the empty layout, no fragment stage, no colour target
  ///   Color, ColorDepth (batched only)  group 3 = the material's, its fragment stage,
  ///                 one Rgba8Unorm target
  /// A batched key has the multi-view vertex stage and groups 4 (view) and 5 (mesh).
  /// Faults for the colour modes of an unbatched key, and when `batch` or `material` is
  /// missing where needed.
  app_framework::render::RenderPipelineDescriptor specialize(const OverrideMaterialPipelineKey& key,
                                                             const app_framework::mesh::MeshVertexLayoutKey& layout) const;
};

/// The render world's override pipelines, one per vertex layout and key.
struct OverridePipelines {
  app_framework::render::SpecializedPipelines<
      std::pair<app_framework::mesh::MeshVertexLayoutKey, OverrideMaterialPipelineKey>>
      pipelines;
  std::size_t specializations = 0;  ///< pipelines queued so far
};

/// The mode each override view was last specialised for (view → mode).
struct ViewOverrideCache {
  std::map<app_framework::ecs::Entity, CameraRenderMode> modes;
};

/// Each override view's pipelines (view → mesh entity → pipeline).
struct SpecializedOverridePipelineCache {
  std::map<app_framework::ecs::Entity, std::map<app_framework::ecs::Entity, app_framework::render::CachedPipelineId>>
      views;
};

/// Counts of what the override passes recorded, since the app started.
struct OverridePassCounts {
  std::uint64_t passes = 0;            ///< "Override Pass" render passes
  std::uint64_t depth_conversions = 0;  ///< "Override Depth Pass" render passes
  /// Items skipped because something they draw with is still being prepared (a
  /// pipeline compiling, a mesh, material or batch block not uploaded yet), and shaded
  /// passes drawn while a shadow caster's pipeline compiles (its shadow missing).
  std::uint64_t waiting = 0;
};

/// The images of OverridePass that a pass has filled whole at least once (render world):
/// nothing it draws with waiting (OverridePassCounts::waiting) and, in a depth mode, the
/// depth converted. Until then an image holds no picture of its view.
struct DrawnOverrideImages {
  std::vector<app_framework::asset::AssetId<app_framework::image::Image>> ids;
  bool contains(const app_framework::asset::AssetId<app_framework::image::Image>& id) const {
    return std::ranges::find(ids, id) != ids.end();
  }
};

/// The override pass with the segmentation, depth and post-resolve plug-ins. Needs the
/// PBR plug-in first (its mesh pipeline and queue).
class OverrideCorePlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace basic_render

TARVEN_TYPE_NAME(basic_render::CameraRenderMode, "basic_render::CameraRenderMode");
TARVEN_TYPE_NAME(basic_render::OverridePass, "basic_render::OverridePass");
TARVEN_TYPE_NAME(basic_render::OverrideCorePlugin, "basic_render::OverrideCorePlugin");
