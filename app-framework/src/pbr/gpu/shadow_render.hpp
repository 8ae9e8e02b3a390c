#pragma once

// The render world of shadows: the maps of the frame, each view's cascades and shadow
// block, and the systems that make and draw them (shadow_prepare.cpp, shadow_pass.cpp).
//   extract_shadows       (ExtractSchedule)   map sizes; each camera's filtering method
//   prepare_shadows       (PrepareResources)  maps, one pass per light view, view blocks
//   render_shadow_maps    (Render, before the cameras) depth of the casters into the maps;
//                                             whether one waited for its pipeline
// The views bind the maps at group 1 (shadow_view_binding_entries).

#include <memory>
#include <vector>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/mesh/mesh.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/mesh_pipeline_key.hpp"
#include "app_framework/pbr/pipelines_per_key.hpp"
#include "app_framework/pbr/shadows.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/buffer.hpp"
#include "app_framework/render/render_layers.hpp"
#include "app_framework/render/sampler.hpp"
#include "app_framework/render/texture.hpp"

namespace app_framework::pbr {

// The shadow block at group 1, binding 7 (std140), as shadows.glsl declares it. Entries
// follow the lights block: directional[i] and local[i] belong to its lights i.
struct GpuDirectionalShadow {
  std::array<Eigen::Matrix4f, max_cascades_per_light> clip_from_world;
  std::array<float, 4> far_bounds;
  std::array<float, 4> texel_sizes;
  std::array<float, 4> params;  ///< depth bias, normal bias, cascade count (0: no shadows), first layer
  std::array<float, 4> blend;   ///< overlap proportion
};
struct GpuLocalShadow {
  Eigen::Matrix4f clip_from_world;  ///< a spot's map
  std::array<float, 4> params;      ///< depth bias, normal bias, near, layer (−1: no shadows)
  std::array<float, 4> kind;        ///< 1 spot, 0 point; a texel's world size at distance 1
};
struct GpuShadows {
  std::array<GpuDirectionalShadow, max_directional_lights> directional{};
  std::array<GpuLocalShadow, max_point_lights> local{};
  std::array<std::uint32_t, 4> frame{};  ///< frame number, directional map size, spot and point map size
};
static_assert(sizeof(GpuDirectionalShadow) == 320 && sizeof(GpuLocalShadow) == 96);

/// Spot and point lights with maps, first come first served (later ones cast none).
inline constexpr std::uint32_t max_spot_light_shadow_maps = 8;
inline constexpr std::uint32_t max_point_light_shadow_maps = 8;

struct ExtractedShadowSettings {
  DirectionalLightShadowMap directional;
  PointLightShadowMap point;
};

/// One depth pass: the casters on `layers` seen through `clip_from_world` into `target`.
struct ShadowPassView {
  std::shared_ptr<render::TextureView> target;
  Eigen::Matrix4f clip_from_world;
  render::RenderLayers layers;
};

/// The frame's light maps shared by every view, and the passes that fill all maps.
struct ShadowMaps {
  std::shared_ptr<render::TextureView> spot;   ///< 2-D array, one layer per spot light
  std::shared_ptr<render::TextureView> point;  ///< cube array, one cube per point light
  std::shared_ptr<render::Sampler> sampler;    ///< comparison (GreaterEqual), bilinear
  std::vector<ShadowPassView> passes;
  /// This frame's passes skipped a caster whose pipeline is still being made: the maps
  /// miss it.
  bool casters_skipped = false;
  std::uint32_t frame = 0;
  /// The last map sizes warned about (asked beyond what the device can make).
  std::uint32_t warned_directional_size = 1, warned_point_size = 1;
};

/// A view's cascade maps and its shadow block.
struct ViewShadows {
  std::shared_ptr<render::TextureView> directional;  ///< 2-D array, the view's cascades
  std::shared_ptr<render::Buffer> block;
};

/// Depth-only pipelines of the shadow passes, per mesh vertex layout.
struct ShadowPipelines {
  SpecializedPipelines<mesh::MeshVertexLayoutKey> pipelines;
};

void extract_shadows(ecs::World& render);
void prepare_shadows(ecs::World& render);
void render_shadow_maps(ecs::World& render);

/// Group 1's shadow entries of `view` (bindings 3–7), made by prepare_shadows; faults
/// when the view has none.
std::vector<render::BindGroupEntry> shadow_view_binding_entries(ecs::World& render, ecs::Entity view);
/// Group 1's shadow layout entries (bindings 3–7).
std::vector<render::BindGroupLayoutEntry> shadow_view_layout_entries();
/// The view's filtering method as a key (Gaussian without one).
ShadowFilterMethodKey shadow_filter_key(ecs::World& render, ecs::Entity view);

/// The plug-in's shadow part in the render world.
void build_gpu_shadows(app::App& app);

}  // namespace app_framework::pbr
