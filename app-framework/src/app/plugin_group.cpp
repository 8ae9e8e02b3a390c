#include "app_framework/app/plugin_group.hpp"

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace app_framework::app {

namespace {
constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
}

std::vector<std::string> PluginGroupBuilder::enabled_names() const {
  std::vector<std::string> names;
  for (const Entry& entry : entries_)
    if (entry.enabled) names.push_back(entry.name);
  return names;
}

std::size_t PluginGroupBuilder::index_of(std::string_view name) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return i;
  return kAbsent;
}

void PluginGroupBuilder::insert_at(std::size_t index, std::string_view name, std::unique_ptr<Plugin> plugin) {
  if (const std::size_t old = index_of(name); old != kAbsent) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(old));
    if (old < index) --index;
  }
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), {std::string(name), std::move(plugin), true});
}

void PluginGroupBuilder::insert_next_to(std::string_view target, std::size_t offset, std::string_view name,
                                        std::unique_ptr<Plugin> plugin) {
  const std::size_t at = index_of(target);
  if (at == kAbsent) tarven_utils::fault(fmt::format("Plugin does not exist in group: {}.", target));
  insert_at(at + offset, name, std::move(plugin));
}

void PluginGroupBuilder::replace(std::string_view name, std::unique_ptr<Plugin> plugin) {
  const std::size_t at = index_of(name);
  if (at == kAbsent) tarven_utils::fault(fmt::format("{} does not exist in this PluginGroup", name));
  entries_[at].plugin = std::move(plugin);
}

void PluginGroupBuilder::switch_to(std::string_view name, bool enabled) {
  const std::size_t at = index_of(name);
  if (at == kAbsent)
    tarven_utils::fault(enabled ? "Cannot enable a plugin that does not exist."
                                : "Cannot disable a plugin that does not exist.");
  entries_[at].enabled = enabled;
}

}  // namespace app_framework::app
