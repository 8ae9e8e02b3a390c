/*
 * Assembles physically based rendering in an app: it adds the mesh and core pipeline plug-ins if
 * they are missing, then registers the standard material asset and the light and shadow resources.
 * GPU builds then set up their render part, and transparency comes last.
 */
#include "app_framework/pbr/pbr_plugin.hpp"

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/mesh/mesh_plugin.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/shadows.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/render/core_3d_plugin.hpp"

namespace app_framework::pbr {

/// Adds OrderIndependentTransparencyPlugin when missing (order_independent_transparency.cpp).
void add_order_independent_transparency_plugin(app::App& app);

#ifdef TARVEN_RENDER_GPU
void build_gpu_pbr(app::App& app, bool default_deferred_lighting);
#endif

void PbrPlugin::build(app::App& app) {
  if (!app.is_plugin_added<mesh::MeshPlugin>()) app.add_plugins(mesh::MeshPlugin{});
  if (!app.is_plugin_added<render::CorePipelinePlugin>()) app.add_plugins(render::CorePipelinePlugin{});
  asset::init_asset<StandardMaterial>(app);
  app.init_resource<AmbientLight>();
  app.init_resource<GlobalClusterSettings>();
  app.init_resource<DirectionalLightShadowMap>();
  app.init_resource<PointLightShadowMap>();
#ifdef TARVEN_RENDER_GPU
  // The member passed here lets the plug-in's user choose whether default deferred lighting is set
  // up.
  build_gpu_pbr(app, add_default_deferred_lighting_plugin);
#endif
  add_order_independent_transparency_plugin(app);
}

}  // namespace app_framework::pbr
