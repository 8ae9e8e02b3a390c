#include "velkora_scene_descriptor/tools/world_accumulator.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tarven_utils/fault.hpp"

namespace velkora_scene_descriptor::tools {

using multibody::link::Link;

struct WorldAccumulator::Marks {
  std::size_t bodies, geoms, lights, cameras, sites, splats;
  std::size_t actuators;
  std::size_t subtree_sensors, frame_sensors, joint_sensors, touch_sensors, contact_sensors, lidar_sensors;
  std::size_t connects, welds, joint_equalities;
  std::size_t tendons;
  /// The fragment's assets that the merge adds (a name already held keeps its asset).
  std::vector<std::string> new_meshes, new_clouds;
};

namespace {

/// Adds the names of `items[from..]`; false when one is already held.
template <class Item>
bool add_names(std::unordered_set<std::string>& names, const std::vector<Item>& items, std::size_t from = 0) {
  for (std::size_t i = from; i < items.size(); ++i) {
    if (items[i].name && !names.insert(*items[i].name).second) return false;
  }
  return true;
}

template <class Map>
std::vector<std::string> keys_missing_from(const Map& incoming, const Map& held) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : incoming) {
    if (!held.contains(key)) keys.push_back(key);
  }
  return keys;
}

template <class Item>
bool all_inertials_valid(const std::vector<Item>& geoms, std::size_t from = 0) {
  for (std::size_t i = from; i < geoms.size(); ++i) {
    if (!geoms[i].validate_inertial()) return false;
  }
  return true;
}

template <class Item>
bool all_valid(const std::vector<Item>& items, std::size_t from = 0) {
  for (std::size_t i = from; i < items.size(); ++i) {
    if (!items[i].validate()) return false;
  }
  return true;
}

}  // namespace

WorldAccumulator::WorldAccumulator(World start) : world_(std::move(start)) {
  const Marks empty{};
  valid_ = world_.validate_structure().has_value() && admit(empty);
}

WorldAccumulator::Marks WorldAccumulator::marks() const {
  const auto& h = world_.hierarchy;
  const auto& s = world_.sensors;
  const auto& e = world_.equality_constraint_set;
  return Marks{h.bodies.size(),
               h.geoms.size(),
               h.lights.size(),
               h.cameras.size(),
               h.sites.size(),
               h.gaussian_splats.size(),
               world_.actuators.size(),
               s.subtree.size(),
               s.frame.size(),
               s.joint.size(),
               s.touch.size(),
               s.contact.size(),
               s.lidar.size(),
               e.connects.size(),
               e.welds.size(),
               e.joints.size(),
               world_.tendon_set.joint_tendons.size(),
               {},
               {}};
}

CheckResult WorldAccumulator::merge(World fragment) {
  if (!valid_) return world_.merge(std::move(fragment));
  Marks from = marks();
  from.new_meshes = keys_missing_from(fragment.assets.meshes, world_.assets.meshes);
  from.new_clouds = keys_missing_from(fragment.assets.gaussian_clouds, world_.assets.gaussian_clouds);
  world_.merge_unchecked(std::move(fragment));
  if (admit(from)) return {};
  valid_ = false;
  auto whole = world_.validate_structure();
  if (whole) tarven_utils::fault("a merged world that failed its incremental check passed the whole check");
  return whole;
}

bool WorldAccumulator::admit(const Marks& from) {
  const auto& h = world_.hierarchy;
  const auto& s = world_.sensors;
  const auto& e = world_.equality_constraint_set;
  auto& n = names_;
  const bool names_unique =
      add_names(n.actuators, world_.actuators, from.actuators) && add_names(n.sensors, s.subtree, from.subtree_sensors) &&
      add_names(n.sensors, s.frame, from.frame_sensors) && add_names(n.sensors, s.joint, from.joint_sensors) &&
      add_names(n.sensors, s.touch, from.touch_sensors) && add_names(n.sensors, s.contact, from.contact_sensors) &&
      add_names(n.sensors, s.lidar, from.lidar_sensors) && add_names(n.equalities, e.connects, from.connects) &&
      add_names(n.equalities, e.welds, from.welds) && add_names(n.equalities, e.joints, from.joint_equalities) &&
      add_names(n.tendons, world_.tendon_set.joint_tendons, from.tendons) && add_names(n.geoms, h.geoms, from.geoms) &&
      add_names(n.sites, h.sites, from.sites) && add_names(n.cameras, h.cameras, from.cameras) &&
      add_names(n.lights, h.lights, from.lights) && add_names(n.splats, h.gaussian_splats, from.splats);
  if (!names_unique || !admit_link_trees(from)) return false;
  for (const auto& name : from.new_meshes) {
    const auto* buffer = std::get_if<mesh::MeshBuffer>(&world_.assets.meshes.at(name).source);
    if (buffer && !buffer->data.validate()) return false;
  }
  for (const auto& name : from.new_clouds) {
    if (!world_.assets.gaussian_clouds.at(name).source.validate()) return false;
  }
  return all_inertials_valid(h.geoms, from.geoms) && all_valid(h.gaussian_splats, from.splats);
}

bool WorldAccumulator::admit_link_trees(const Marks& from) {
  const auto& bodies = world_.hierarchy.bodies;
  auto& n = names_;
  for (std::size_t i = from.bodies; i < bodies.size(); ++i) {
    if (!bodies[i].validate()) return false;
    auto links = bodies[i].link.iter_links();
    while (const Link* link = links.next()) {
      if (link->name && !n.links.insert(*link->name).second) return false;
      if (!add_names(n.joints, link->joints) || !add_names(n.geoms, link->geoms) || !add_names(n.sites, link->sites) ||
          !add_names(n.cameras, link->cameras) || !add_names(n.lights, link->lights) ||
          !add_names(n.splats, link->gaussian_splats) || !all_inertials_valid(link->geoms) ||
          !all_valid(link->gaussian_splats)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace velkora_scene_descriptor::tools
