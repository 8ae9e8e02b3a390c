/*
 * Registers Gaussian clouds as an asset type with a PLY loader, then adds the rendering side when
 * a render sub-app exists.
 */
#include "app_framework/gsplat/gaussian_splat_plugin.hpp"

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/gsplat/gaussian_cloud.hpp"
#include "app_framework/gsplat/ply_cloud_loader.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/render/render_plugin.hpp"

namespace app_framework::gsplat {

#ifdef TARVEN_RENDER_GPU
void build_gpu_gsplat(app::App& app);
#endif

void GaussianSplatPlugin::build(app::App& app) {
  asset::init_asset<GaussianCloud>(app);
  asset::register_asset_loader(app, PlyCloudLoader{});
  // Without a render sub-app the clouds are assets only.
  if (!app.find_sub_app(render::RenderApp)) return;
  // Must precede the GPU setup, which fetches the transparent phase's draw functions without
  // creating them and orders its queue system after queue_material_meshes.
  if (!app.is_plugin_added<pbr::PbrPlugin>()) app.add_plugins(pbr::PbrPlugin{});
#ifdef TARVEN_RENDER_GPU
  build_gpu_gsplat(app);
#endif
}

}  // namespace app_framework::gsplat
