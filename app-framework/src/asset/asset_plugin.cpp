/*
 * Sets up asset loading for an app. It makes sure there is an I/O pool, fills the embedded
 * registry with the shaders, gives the server its file and embedded sources, and runs
 * AssetServer::process in the First schedule.
 */
#include "app_framework/asset/asset_plugin.hpp"

#include <fmt/format.h>

#include "app_framework/app/task_pools.hpp"
#include "app_framework/render/embedded_shader.hpp"

namespace app_framework::asset {

namespace {

/// Every embedded shader as "<module>/<entry>.spv", or "<module>/<entry>@<defs>.spv".
void embed_shaders(EmbeddedAssetRegistry& registry) {
  for (const render::EmbeddedShader* shader = render::embedded_shaders; shader; shader = shader->next) {
    const std::string defs = shader->defs;
    const std::string path = fmt::format("{}/{}{}.spv", shader->module, shader->entry, defs.empty() ? "" : "@" + defs);
    registry.insert_asset(path, std::as_bytes(std::span(shader->words, shader->word_count)));
  }
}

}  // namespace

void AssetPlugin::build(app::App& app) {
  ecs::World& world = app.world();
  // Loads run on the I/O pool; an app without the task pool plug-in gets one thread.
  if (!world.contains_resource<app::IoTaskPool>()) world.insert_resource(app::IoTaskPool{app::TaskPool(1)});
  EmbeddedAssetRegistry& embedded = world.init_resource<EmbeddedAssetRegistry>();
  embed_shaders(embedded);
  std::map<std::string, std::shared_ptr<const AssetReader>> sources;
  sources[""] = std::make_shared<FileAssetReader>(file_path, unapproved_path_mode);
  sources["embedded"] = embedded.files;
  world.insert_resource(AssetServer(std::move(sources), meta_check));
  app.add_systems(app::First, app::system("asset_server", &AssetServer::process));
}

}  // namespace app_framework::asset
