#include "app_framework/gsplat/gaussian_splat_plugin.hpp"

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/gsplat/gaussian_cloud.hpp"
#include "app_framework/gsplat/ply_cloud_loader.hpp"

namespace app_framework::gsplat {

void GaussianSplatPlugin::build(app::App& app) {
  asset::init_asset<GaussianCloud>(app);
  asset::register_asset_loader(app, PlyCloudLoader{});
}

}  // namespace app_framework::gsplat
