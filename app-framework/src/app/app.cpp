#include "app_framework/app/app.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace app_framework::app {

namespace {

/// Runs one frame and stops there.
AppExit run_once(App& app) {
  app.update();
  return app.should_exit().value_or(AppExit::success());
}

}  // namespace

App::App() : runner_(run_once) { add_message<AppExit>(); }

Schedule& App::schedule(std::string_view label) {
  auto it = schedules_.find(label);
  if (it == schedules_.end()) it = schedules_.emplace(std::string(label), Schedule(std::string(label))).first;
  return it->second;
}

App& App::add_systems(std::string_view label, SystemConfigs configs) {
  schedule(label).add_systems(std::move(configs));
  return *this;
}

App& App::configure_set(std::string_view label, SetConfig config) {
  schedule(label).configure_set(std::move(config));
  return *this;
}

App& App::add_plugins(PluginGroupBuilder& group) {
  group.drain([&](std::string name, std::unique_ptr<Plugin> plugin) { add_plugin(std::move(name), std::move(plugin)); });
  return *this;
}

App& App::add_plugin(std::string name, std::unique_ptr<Plugin> plugin) {
  if (finished_) tarven_utils::fault("Plugins cannot be added after App::finish() has been called.");
  if (plugin->is_unique() && std::ranges::find(plugin_names_, name) != plugin_names_.end())
    tarven_utils::fault(fmt::format("Error adding plugin {}: plugin was already added in application", name));
  // Registered before it is built, so that plug-ins it adds come after it.
  Plugin& added = *plugin;
  plugins_.push_back(std::move(plugin));
  plugin_names_.push_back(std::move(name));
  added.build(*this);
  return *this;
}

void App::finish() {
  if (finished_) return;
  finished_ = true;
  for (const std::unique_ptr<Plugin>& plugin : plugins_) plugin->finish(*this);
}

void App::run_schedules(const std::vector<std::string>& labels) {
  for (const std::string& label : labels)
    if (auto it = schedules_.find(label); it != schedules_.end()) it->second.run(world_);
}

void App::update() {
  finish();
  if (!started_) {
    started_ = true;
    run_schedules(order_.startup);
  }
  for (const auto& update_messages : message_updates_) update_messages(world_);
  run_schedules(order_.frame);
  world_.clear_trackers();
  for (auto& [label, sub_app] : sub_apps_) sub_app.update(world_);
}

SubApp& App::sub_app(std::string_view label) {
  auto it = sub_apps_.find(label);
  if (it == sub_apps_.end()) it = sub_apps_.try_emplace(std::string(label)).first;
  return it->second;
}

SubApp* App::find_sub_app(std::string_view label) {
  auto it = sub_apps_.find(label);
  return it == sub_apps_.end() ? nullptr : &it->second;
}

std::optional<AppExit> App::should_exit() const {
  const auto* exits = world_.get_resource<ecs::Messages<AppExit>>();
  if (!exits || exits->empty()) return std::nullopt;
  const std::vector<const AppExit*> all = exits->all();
  const auto error = std::ranges::find_if(all, [](const AppExit* e) { return !e->is_success(); });
  return error == all.end() ? AppExit::success() : **error;
}

App& App::set_runner(Runner runner) {
  runner_ = std::move(runner);
  return *this;
}

AppExit App::run() {
  finish();
  return runner_(*this);
}

App& App::set_error_handler(ecs::ErrorHandler handler) {
  world_.set_error_handler(std::move(handler));
  return *this;
}

}  // namespace app_framework::app
