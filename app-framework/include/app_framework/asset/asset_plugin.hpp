#pragma once

// The asset plug-in: the asset server with its sources — the default file source
// rooted at `file_path`, "embedded" (EmbeddedAssetRegistry, which gets every embedded
// shader's SPIR-V) — meta lookup as set, and in First the server's system. It comes
// before the plug-ins that register asset types.
//
// `init_asset<T>(app)` registers an asset type: its store, its AssetEvent<T> and
// AssetLoadFailedEvent<T> messages, the server's view of it, and in Last the system that
// removes assets without strong handles and writes the store's events as messages (so
// extraction, which follows the main frame, sees them). Called again once the server
// exists, it makes a store made before known to the server.

#include <filesystem>
#include <string>

#include "app_framework/app/app.hpp"
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/asset/asset_server.hpp"
#include "app_framework/asset/assets.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::asset {

class AssetPlugin final : public app::Plugin {
public:
  /// The default source's folder (relative paths from the working directory).
  std::filesystem::path file_path = "assets";
  /// Whether the default source reads paths outside its folder.
  UnapprovedPathMode unapproved_path_mode = UnapprovedPathMode::Deny;
  /// Whether "<file>.meta" beside an asset is handed to its loader's meta reader.
  MetaCheck meta_check = MetaCheck::Always;

  void build(app::App& app) override;
};

template <class T>
void init_asset(app::App& app) {
  ecs::World& world = app.world();
  if (!world.contains_resource<Assets<T>>()) {
    app.init_resource<Assets<T>>();
    app.add_message<AssetEvent<T>>();
    app.add_systems(app::Last, app::system(fmt::format("asset_events<{}>", tarven_utils::type_name<T>()),
                                           [](ecs::World& w) {
                                             Assets<T>& assets = w.resource<Assets<T>>();
                                             assets.track_drops();
                                             auto& messages = w.resource<ecs::Messages<AssetEvent<T>>>();
                                             for (AssetEvent<T>& event : assets.take_events()) messages.write(event);
                                           }));
  }
  // A store made before the server joins it when registered again.
  app.add_message<AssetLoadFailedEvent<T>>();
  if (world.contains_resource<AssetServer>()) world.resource<AssetServer>().register_asset(world.resource<Assets<T>>());
}

/// Registers a loader with the app's asset server.
template <class L>
void register_asset_loader(app::App& app, L loader) {
  app.world().resource<AssetServer>().register_loader(std::move(loader));
}

}  // namespace app_framework::asset

TARVEN_TYPE_NAME(app_framework::asset::AssetPlugin, "app_framework::asset::AssetPlugin");
