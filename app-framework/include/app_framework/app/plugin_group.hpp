#pragma once

// A plug-in group: an ordered list of plug-ins, each on or off, that can be edited
// before it is added to an app (disable, replace, insert before/after a member).

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::app {

class PluginGroupBuilder {
public:
  /// Appends `plugin`; one of the same type already present is removed from its place.
  template <class P>
  PluginGroupBuilder& add(P plugin) {
    insert_at(entries_.size(), tarven_utils::type_name<P>(), std::make_unique<P>(std::move(plugin)));
    return *this;
  }
  /// Replaces the member of type P in its place; faults when there is none.
  template <class P>
  PluginGroupBuilder& set(P plugin) {
    replace(tarven_utils::type_name<P>(), std::make_unique<P>(std::move(plugin)));
    return *this;
  }
  /// Appends the enabled members of the group `group`, in its order (a group inside a
  /// group); each moves a member of the same type already present to its new place.
  template <class G>
  PluginGroupBuilder& add_group(const G& group) {
    group.build().drain([this](std::string name, std::unique_ptr<Plugin> plugin) {
      insert_at(entries_.size(), name, std::move(plugin));
    });
    return *this;
  }
  template <class Target, class P>
  PluginGroupBuilder& add_before(P plugin) {
    insert_next_to(tarven_utils::type_name<Target>(), 0, tarven_utils::type_name<P>(),
                   std::make_unique<P>(std::move(plugin)));
    return *this;
  }
  template <class Target, class P>
  PluginGroupBuilder& add_after(P plugin) {
    insert_next_to(tarven_utils::type_name<Target>(), 1, tarven_utils::type_name<P>(),
                   std::make_unique<P>(std::move(plugin)));
    return *this;
  }
  /// Keeps the member but does not add it; faults with
  /// "Cannot disable a plugin that does not exist." when there is none.
  template <class P>
  PluginGroupBuilder& disable() {
    switch_to(tarven_utils::type_name<P>(), false);
    return *this;
  }
  template <class P>
  PluginGroupBuilder& enable() {
    switch_to(tarven_utils::type_name<P>(), true);
    return *this;
  }

  /// Names of the members that are on, in order.
  std::vector<std::string> enabled_names() const;
  /// Hands the members that are on to `add`, in order, and empties the builder.
  template <class Add>
  void drain(Add&& add) {
    for (Entry& entry : std::exchange(entries_, {}))
      if (entry.enabled) add(std::move(entry.name), std::move(entry.plugin));
  }

private:
  struct Entry {
    std::string name;
    std::unique_ptr<Plugin> plugin;
    bool enabled = true;
  };

  std::size_t index_of(std::string_view name) const;
  void insert_at(std::size_t index, std::string_view name, std::unique_ptr<Plugin> plugin);
  void insert_next_to(std::string_view target, std::size_t offset, std::string_view name,
                      std::unique_ptr<Plugin> plugin);
  void replace(std::string_view name, std::unique_ptr<Plugin> plugin);
  void switch_to(std::string_view name, bool enabled);

  std::vector<Entry> entries_;
};

/// A named set of plug-ins; `build` lists them.
class PluginGroup {
public:
  virtual ~PluginGroup() = default;
  virtual PluginGroupBuilder build() const = 0;
};

}  // namespace app_framework::app
