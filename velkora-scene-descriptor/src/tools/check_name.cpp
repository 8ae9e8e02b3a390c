#include "velkora_scene_descriptor/tools/check_name.hpp"

#include <fmt/format.h>

#include "first_failure.hpp"

#include "velkora_scene_descriptor/world.hpp"

namespace velkora_scene_descriptor {

using multibody::link::Link;
using multibody::link::owner_label;
using tools::check_name::NameOwners;

namespace {

using Result = std::expected<void, std::string>;

constexpr std::string_view WORLD_LABEL = "world";

/// Records every named item of `items` under `label`; a name already recorded fails with
/// "Duplicate {kind} name found: `{}`, in '{first label}' and '{label}'".
template <class Item>
Result record_owned(const std::vector<Item>& items, std::string_view label, std::string_view kind, NameOwners& seen) {
  for (const auto& item : items) {
    if (!item.name) continue;
    auto [entry, inserted] = seen.try_emplace(*item.name, label);
    if (!inserted) {
      return std::unexpected(
          fmt::format("Duplicate {} name found: `{}`, in '{}' and '{}'", kind, *item.name, entry->second, label));
    }
  }
  return {};
}

/// Runs `check(link)` on every link of the tree under `start`, in walk order.
template <class Check>
Result for_each_link(const Link& start, Check check) {
  auto links = start.iter_links();
  while (const Link* link = links.next()) {
    if (auto checked = check(*link); !checked) return checked;
  }
  return {};
}

/// Runs a per-tree check over every body's base link, in list order.
template <class Check>
Result for_each_body(const World& world, NameOwners& seen, Check check) {
  for (const auto& body : world.hierarchy.bodies) {
    if (auto checked = check(body.link, seen); !checked) return checked;
  }
  return {};
}

/// World-level items first (labelled "world"), then every link's.
template <class Item, class Check>
Result check_owned_names(const World& world, const std::vector<Item>& world_items, std::string_view kind,
                         Check check_recursive) {
  NameOwners seen;
  if (auto checked = record_owned(world_items, WORLD_LABEL, kind, seen); !checked) return checked;
  return for_each_body(world, seen, check_recursive);
}

/// "Duplicate {kind} name found: `{}`, at indices {} and {}" over one list.
template <class Item>
Result check_indexed_names(const std::vector<Item>& items, std::string_view kind) {
  std::map<std::string, std::size_t> seen;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].name) continue;
    auto [entry, inserted] = seen.try_emplace(*items[i].name, i);
    if (!inserted) {
      return std::unexpected(
          fmt::format("Duplicate {} name found: `{}`, at indices {} and {}", kind, *items[i].name, entry->second, i));
    }
  }
  return {};
}

/// One name map over several lists of one family: name → (kind word, index in its list).
class KindIndexedNames {
public:
  explicit KindIndexedNames(std::string_view family) : family_(family) {}

  /// "Duplicate {family} name found: `{}`, in {first kind} {noun} at index {} and {kind}
  /// {noun} at index {}".
  template <class Item>
  Result add(const std::vector<Item>& items, std::string_view kind, std::string_view noun) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!items[i].name) continue;
      auto [entry, inserted] = seen_.try_emplace(*items[i].name, kind, i);
      if (!inserted) {
        return std::unexpected(fmt::format("Duplicate {} name found: `{}`, in {} {} at index {} and {} {} at index {}",
                                           family_, *items[i].name, entry->second.first, noun, entry->second.second,
                                           kind, noun, i));
      }
    }
    return {};
  }

private:
  std::string_view family_;
  std::map<std::string, std::pair<std::string_view, std::size_t>> seen_;
};

Result check_sensor_names(const sensor::SensorSet& sensors) {
  KindIndexedNames names("sensor");
  return first_failure([&] { return names.add(sensors.subtree, "subtree", "sensor"); },
                       [&] { return names.add(sensors.frame, "frame", "sensor"); },
                       [&] { return names.add(sensors.joint, "joint", "sensor"); },
                       [&] { return names.add(sensors.touch, "touch", "sensor"); },
                       [&] { return names.add(sensors.contact, "contact", "sensor"); },
                       [&] { return names.add(sensors.lidar, "lidar", "sensor"); });
}

Result check_equality_names(const constraint::EqualityConstraintSet& set) {
  KindIndexedNames names("equality constraint");
  return first_failure([&] { return names.add(set.connects, "connect", "constraint"); },
                       [&] { return names.add(set.welds, "weld", "constraint"); },
                       [&] { return names.add(set.joints, "joint", "constraint"); });
}

Result check_plugin_instance_names(const extension::Extension& extension) {
  for (const auto& [key, plugin] : extension.plugins) {
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < plugin.instances.size(); ++i) {
      const std::string& name = plugin.instances[i].name;
      auto [entry, inserted] = seen.try_emplace(name, i);
      if (!inserted) {
        return std::unexpected(fmt::format("Plugin '{}' has duplicate instance name: `{}`, at indices {} and {}",
                                           plugin.name, name, entry->second, i));
      }
    }
  }
  return {};
}

/// The per-link check of items held in `member`, labelled with the link's owner label.
template <class Item>
Result check_owned_recursive(const Link& start, NameOwners& seen, std::vector<Item> Link::*member,
                             std::string_view kind) {
  return for_each_link(start, [&](const Link& link) { return record_owned(link.*member, owner_label(link), kind, seen); });
}

}  // namespace

namespace tools::check_name {

std::expected<void, std::string> check_joint_names_recursive(const Link& start, NameOwners& seen) {
  return for_each_link(start, [&](const Link& link) -> Result {
    const std::string_view label = owner_label(link);
    for (const auto& joint : link.joints) {
      if (!joint.name) continue;
      auto [entry, inserted] = seen.try_emplace(*joint.name, label);
      if (!inserted) {
        return std::unexpected(fmt::format("Duplicate joint name found: `{}`, in link '{}' and link '{}'", *joint.name,
                                           entry->second, label));
      }
    }
    return {};
  });
}

std::expected<void, std::string> check_geom_names_recursive(const Link& start, NameOwners& seen) {
  return check_owned_recursive(start, seen, &Link::geoms, "geom");
}

std::expected<void, std::string> check_site_names_recursive(const Link& start, NameOwners& seen) {
  return check_owned_recursive(start, seen, &Link::sites, "site");
}

std::expected<void, std::string> check_link_names_recursive(const Link& start, NameOwners& seen) {
  return for_each_link(start, [&](const Link& link) -> Result {
    if (!link.name) return {};
    // The first occurrence is always recorded as "root", whatever its place.
    auto [entry, inserted] = seen.try_emplace(*link.name, "root");
    if (!inserted) {
      return std::unexpected(
          fmt::format("Duplicate link name found: `{}`, previous occurrence in '{}'", *link.name, entry->second));
    }
    return {};
  });
}

std::expected<void, std::string> check_camera_names_recursive(const Link& start, NameOwners& seen) {
  return check_owned_recursive(start, seen, &Link::cameras, "camera");
}

std::expected<void, std::string> check_light_names_recursive(const Link& start, NameOwners& seen) {
  return check_owned_recursive(start, seen, &Link::lights, "light");
}

std::expected<void, std::string> check_gaussian_splat_names_recursive(const Link& start, NameOwners& seen) {
  return check_owned_recursive(start, seen, &Link::gaussian_splats, "Gaussian splat");
}

}  // namespace tools::check_name

CheckResult World::check_camera_names() const {
  return check_owned_names(*this, hierarchy.cameras, "camera", tools::check_name::check_camera_names_recursive);
}

CheckResult World::check_light_names() const {
  return check_owned_names(*this, hierarchy.lights, "light", tools::check_name::check_light_names_recursive);
}

CheckResult World::check_gaussian_splat_names() const {
  return check_owned_names(*this, hierarchy.gaussian_splats, "Gaussian splat",
                           tools::check_name::check_gaussian_splat_names_recursive);
}

CheckResult World::check_names() const {
  using namespace tools::check_name;
  NameOwners joints;
  NameOwners links;
  return first_failure(
      [&] { return check_indexed_names(actuators, "actuator"); }, [&] { return check_sensor_names(sensors); },
      [&] { return check_equality_names(equality_constraint_set); },
      [&] { return check_plugin_instance_names(extension); },
      [&] { return check_indexed_names(tendon_set.joint_tendons, "tendon"); },
      [&] { return check_indexed_names(keyframes, "keyframe"); },
      [&] { return for_each_body(*this, joints, check_joint_names_recursive); },
      [&] { return check_owned_names(*this, hierarchy.geoms, "geom", check_geom_names_recursive); },
      [&] { return check_owned_names(*this, hierarchy.sites, "site", check_site_names_recursive); },
      [&] { return for_each_body(*this, links, check_link_names_recursive); },
      [&] { return check_camera_names(); }, [&] { return check_light_names(); },
      [&] { return check_gaussian_splat_names(); });
}

}  // namespace velkora_scene_descriptor
