#pragma once

// The PBR plug-in: the standard material (through MaterialPlugin<StandardMaterial>;
// other material types add their own MaterialPlugin), lights, environment, skybox and
// fog, and with a device the renderer of 3-D views (the mesh pipeline, queueing into the
// views' phases, the shadow maps, the prepass, deferred lighting, the forward and
// transparent passes, the skybox and tonemapping). It adds the mesh and core-pipeline
// plug-ins when missing. The default deferred lighting pass can be left out for a
// replacement.
//
// Render-world resources for other pipelines: MeshPipeline, DirtySpecializations,
// PendingMeshMaterialQueues, the draw-function registries of the phases (each with
// "draw_material_mesh" first), and GpuPreprocessingMode (always None: draws are direct).

#include <cstddef>

#include "app_framework/app/app.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::pbr {

/// How meshes reach the GPU's draw calls: only direct draws are made here.
enum class GpuPreprocessingMode { None, PreprocessingOnly, Culling };

/// The pass id the default deferred lighting pass lights (the prepass writes it for
/// deferred materials; forward ones get 0).
inline constexpr std::uint32_t default_deferred_lighting_pass_id = 1;

/// Also adds OrderIndependentTransparencyPlugin when missing.
class PbrPlugin final : public app::Plugin {
public:
  void build(app::App& app) override;
  bool add_default_deferred_lighting_plugin = true;
};

/// Counters of the renderer (a render-world resource), for tests and diagnostics.
struct PbrRenderStats {
  /// Mesh pipelines specialised (one per distinct key and layout).
  std::size_t mesh_pipeline_specializations = 0;
  /// Items queued into the views' phases in the last frame, over all views.
  std::size_t queued_items = 0;
  /// Queued items and full-screen passes not drawn in the last frame because their
  /// pipeline was not ready.
  std::size_t skipped_items = 0;
};

}  // namespace app_framework::pbr

TARVEN_TYPE_NAME(app_framework::pbr::PbrPlugin, "app_framework::pbr::PbrPlugin");
