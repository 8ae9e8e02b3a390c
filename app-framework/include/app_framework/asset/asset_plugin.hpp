#pragma once

// Registers an asset type with an app: its store, its AssetEvent<T> messages and, in
// Last, the system that removes assets without strong handles and writes the store's
// events as messages (so extraction, which follows the main frame, sees them).

#include <string>

#include "app_framework/app/app.hpp"
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/asset/assets.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::asset {

template <class T>
void init_asset(app::App& app) {
  if (app.world().contains_resource<Assets<T>>()) return;
  app.init_resource<Assets<T>>();
  app.add_message<AssetEvent<T>>();
  app.add_systems(app::Last, app::system(fmt::format("asset_events<{}>", tarven_utils::type_name<T>()),
                                         [](ecs::World& world) {
                                           Assets<T>& assets = world.resource<Assets<T>>();
                                           assets.track_drops();
                                           auto& messages = world.resource<ecs::Messages<AssetEvent<T>>>();
                                           for (AssetEvent<T>& event : assets.take_events())
                                             messages.write(event);
                                         }));
}

}  // namespace app_framework::asset
