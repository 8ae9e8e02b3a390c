/*
 * Sets up scene loading in the app: the idle state, the asset types for descriptors and raw files
 * with their loaders, and the two systems that advance a load.
 */
#include "tarvenapp/io/vsd/vsd_loader_plugin.hpp"

#include "app_framework/app/app.hpp"
#include "app_framework/app/conditions.hpp"
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "loading_systems.hpp"
#include "tarvenapp/io/vsd/vsd_world_loader.hpp"
#include "tarvenapp/loader/binary_asset.hpp"

namespace tarvenapp::io::vsd {

namespace app = app_framework::app;

void VsdLoaderPlugin::build(app::App& app) {
  // A state inserted before the plugin is kept.
  if (!app.world().contains_resource<SceneLoadingState>()) app.insert_resource(SceneLoadingState::Idle);
  app_framework::asset::init_asset<velkora_scene_descriptor::World>(app);
  app_framework::asset::init_asset<loader::BinaryAsset>(app);
  app_framework::asset::register_asset_loader(app, loader::BianryAssetLoader{});
  app_framework::asset::register_asset_loader(app, VsdWorldLoader{});
  // Both systems need the task resource, hence the run condition. Their relative order is not
  // fixed here; a failure recorded after `on_vsd_world_loading` has run is handled on its next
  // run.
  app.add_systems(app::Update, app::system("tarvenapp::io::vsd::check_vsd_load_failed", &check_vsd_load_failed)
                                   .run_if(app::resource_exists<VsdLoadingTask>()));
  app.add_systems(app::Update, app::system("tarvenapp::io::vsd::on_vsd_world_loading", &on_vsd_world_loading)
                                   .run_if(app::resource_exists<VsdLoadingTask>()));
}

}  // namespace tarvenapp::io::vsd
