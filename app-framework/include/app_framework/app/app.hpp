#pragma once

// The app: a world, its schedules in the main order, plug-ins and a runner.
//
// Plug-ins are built as they are added; `finish` (called by `update` and `run` when
// not called before) runs every plug-in's `finish` in the order they were added, after
// which no plug-in can be added. `update` runs the startup schedules on the first call,
// then one frame: messages roll over, the frame schedules run in order, the removal
// logs age, and the sub-apps update. `run` hands the app to the runner and returns its AppExit.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "app_framework/app/app_exit.hpp"
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/plugin_group.hpp"
#include "app_framework/app/schedule.hpp"
#include "app_framework/app/sub_app.hpp"

namespace app_framework::app {

class App {
public:
  using Runner = std::function<AppExit(App&)>;

  App();

  ecs::World& world() { return world_; }
  /// The schedule `label`, created empty when new (it runs only once in the main order).
  Schedule& schedule(std::string_view label);
  MainScheduleOrder& main_schedule_order() { return order_; }

  App& add_systems(std::string_view schedule, SystemConfigs configs);
  App& configure_set(std::string_view schedule, SetConfig config);
  template <class R>
  App& insert_resource(R value) {
    world_.insert_resource(std::move(value));
    return *this;
  }
  template <class R>
  App& init_resource() {
    world_.init_resource<R>();
    return *this;
  }
  /// Registers the message type T: its queue resource and its roll-over each frame.
  template <class T>
  App& add_message() {
    if (message_types_.insert(typeid(T)).second) {
      world_.init_resource<ecs::Messages<T>>();
      message_updates_.push_back([](ecs::World& world) {
        if (world.contains_resource<ecs::Messages<T>>()) world.resource<ecs::Messages<T>>().update();
      });
    }
    return *this;
  }

  /// Adds a plug-in (built at once) or every enabled member of a group, in order.
  template <class P>
  App& add_plugins(P plugin) {
    if constexpr (std::is_base_of_v<PluginGroup, P>) return add_plugins(plugin.build());
    else return add_plugin(std::string(tarven_utils::type_name<P>()), std::make_unique<P>(std::move(plugin)));
  }
  /// Adds the group's enabled members and empties the builder.
  App& add_plugins(PluginGroupBuilder& group);
  App& add_plugins(PluginGroupBuilder&& group) { return add_plugins(group); }
  template <class P>
  bool is_plugin_added() const {
    return std::ranges::find(plugin_names_, tarven_utils::type_name<P>()) != plugin_names_.end();
  }
  /// Names of the added plug-ins in the order they were added.
  const std::vector<std::string>& plugin_names() const { return plugin_names_; }

  /// The sub-app `label`, created when new; sub-apps update after the main frame, in
  /// label order.
  SubApp& sub_app(std::string_view label);
  SubApp* find_sub_app(std::string_view label);

  void finish();
  void update();
  /// The exit a system asked for, if any (the first error, else success).
  std::optional<AppExit> should_exit() const;
  App& set_runner(Runner runner);
  AppExit run();
  App& set_error_handler(ecs::ErrorHandler handler);

private:
  App& add_plugin(std::string name, std::unique_ptr<Plugin> plugin);
  void run_schedules(const std::vector<std::string>& labels);

  ecs::World world_;
  std::map<std::string, Schedule, std::less<>> schedules_;
  std::map<std::string, SubApp, std::less<>> sub_apps_;
  MainScheduleOrder order_;
  std::set<std::type_index> message_types_;
  std::vector<std::function<void(ecs::World&)>> message_updates_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  std::vector<std::string> plugin_names_;
  bool finished_ = false;
  bool started_ = false;
  Runner runner_;
};

/// Adds `plugin` unless a plug-in of its full type name is already there, so that
/// plug-ins sharing a dependency may each ask for it.
template <class P>
App& add_plugin_if_not(App& app, P plugin) {
  if (!app.is_plugin_added<P>()) app.add_plugins(std::move(plugin));
  return app;
}

}  // namespace app_framework::app
