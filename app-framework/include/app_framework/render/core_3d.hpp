#pragma once

// The 3-D core pipeline. A camera with Camera3d runs the render-world schedule Core3d
// (unless its Camera::schedule names another than the default: batched cameras keep the
// 3-D view bindings yet run their own schedule), whose sets run in this order:
//   Prepass, DeferredPrepass, MainOpaquePass, DeferredLighting, MainTransparentPass,
//   EarlyPostProcess, PostProcess, Tonemapping, Upscale.
// Markers on the camera ask for prepass textures (depth, normals, motion vectors, the
// deferred g-buffer; the double-buffered depth keeps last frame's depth too). Tonemapping,
// deband dither and exposure are per camera; the views' phases are listed here.

#include <cmath>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "app_framework/asset/handle.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/mesh/mesh.hpp"
#include "app_framework/render/cached_pipeline_id.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/phase.hpp"
#include "app_framework/render/render_layers.hpp"
#include "app_framework/render/texture_descriptor.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::render {

inline constexpr std::string_view Core3d = "Core3d";

namespace Core3dSet {
inline constexpr std::string_view Prepass = "Core3d::Prepass";
inline constexpr std::string_view DeferredPrepass = "Core3d::DeferredPrepass";
inline constexpr std::string_view MainOpaquePass = "Core3d::MainOpaquePass";
inline constexpr std::string_view DeferredLighting = "Core3d::DeferredLighting";
inline constexpr std::string_view MainTransparentPass = "Core3d::MainTransparentPass";
inline constexpr std::string_view EarlyPostProcess = "Core3d::EarlyPostProcess";
inline constexpr std::string_view PostProcess = "Core3d::PostProcess";
inline constexpr std::string_view Tonemapping = "Core3d::Tonemapping";
inline constexpr std::string_view Upscale = "Core3d::Upscale";
}  // namespace Core3dSet

/// A 3-D camera: its views run Core3d when Camera::schedule is the default one.
struct Camera3d {
  using Required = std::tuple<Camera>;
  /// TextureUsage bits the view's depth textures get besides those its own passes need
  /// (TextureBinding, say, for a pass of another plug-in that samples the depth).
  std::uint32_t depth_texture_usages = TextureUsage::RenderAttachment;
  bool operator==(const Camera3d&) const = default;
};

struct DepthPrepass {};
struct NormalPrepass {};
struct MotionVectorPrepass {};
struct DeferredPrepass {};
/// Keeps last frame's prepass depth beside this frame's (two textures swapped each frame).
struct DepthPrepassDoubleBuffer {};

enum class Tonemapping { None, AcesFitted };
enum class DebandDither { Disabled, Enabled };

/// The camera's exposure: lights and emissive are scaled by 1 / (2^ev100 · 1.2) (the
/// photometric exposure of a camera at ISO 100 with the usual calibration constant).
struct Exposure {
  float ev100 = 9.7f;
  float exposure() const { return 1.0f / (std::exp2(ev100) * 1.2f); }
  /// The ev100 whose exposure() is `multiplier`.
  static Exposure from_multiplier(float multiplier) { return {-std::log2(multiplier * 1.2f)}; }
};

/// Multisampling of a camera. Only Off renders as asked: more samples log one error and
/// the camera renders with one. With a render sub-app, AntiAliasingPlugin copies it onto
/// the camera's render twin (none there means Off).
enum class Msaa { Off = 1, Sample2 = 2, Sample4 = 4, Sample8 = 8 };

// Phase keys. Binned phases group by pipeline, draw function and material bind group,
// then by mesh.
struct BinnedBatchSetKey {
  CachedPipelineId pipeline = 0;
  DrawFunctionId draw_function = 0;
  std::uint64_t material_bind_group = 0;
  auto operator<=>(const BinnedBatchSetKey&) const = default;
};
struct MeshBinKey {
  asset::AssetId<mesh::Mesh> mesh;
  auto operator<=>(const MeshBinKey&) const = default;
};
struct BinnedPhaseKeys {
  using BatchSetKey = BinnedBatchSetKey;
  using BinKey = MeshBinKey;
};
struct Opaque3d : BinnedPhaseKeys {};
struct AlphaMask3d : BinnedPhaseKeys {};
struct Opaque3dPrepass : BinnedPhaseKeys {};
struct AlphaMask3dPrepass : BinnedPhaseKeys {};
struct Opaque3dDeferred : BinnedPhaseKeys {};
struct AlphaMask3dDeferred : BinnedPhaseKeys {};

/// A transparent item: drawn back to front by its view-space z (more negative is
/// farther) plus the material's depth bias.
struct Transparent3dItem {
  ecs::Entity entity;
  float distance = 0.0f;
  CachedPipelineId pipeline = 0;
  DrawFunctionId draw_function = 0;
  float sort_key() const { return distance; }
};
struct Transparent3d {
  using Item = Transparent3dItem;
};

/// How opaque materials are drawn unless a material says otherwise (a resource).
enum class OpaqueRendererMethod { Forward, Deferred, Auto };
struct DefaultOpaqueRendererMethod {
  OpaqueRendererMethod method = OpaqueRendererMethod::Forward;
};

/// The render world's view settings extracted from a 3-D camera.
struct ExtractedCamera3d {
  Tonemapping tonemapping = Tonemapping::None;
  DebandDither dither = DebandDither::Enabled;
  float exposure = 1.0f;
  bool depth_prepass = false, normal_prepass = false, motion_vector_prepass = false, deferred_prepass = false;
  bool double_buffered_depth = false;
  RenderLayers layers;
  /// Camera3d::depth_texture_usages.
  std::uint32_t depth_texture_usages = TextureUsage::RenderAttachment;
};

}  // namespace app_framework::render

TARVEN_TYPE_NAME(app_framework::render::Camera3d, "app_framework::render::Camera3d");
TARVEN_TYPE_NAME(app_framework::render::Msaa, "app_framework::render::Msaa");
TARVEN_TYPE_NAME(app_framework::render::DefaultOpaqueRendererMethod, "app_framework::render::DefaultOpaqueRendererMethod");
