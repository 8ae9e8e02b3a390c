#include "urdf2vsd/convert/world.hpp"

#include <set>

#include <fmt/core.h>

#include "convert/link_tree.hpp"
#include "urdf2vsd/convert/transmission.hpp"

namespace urdf2vsd::convert::world {

namespace vsd = velkora_scene_descriptor;
using common_compiler::error::LoadError;

namespace {

std::unexpected<LoadError> compile_error(std::string message) {
  return std::unexpected(LoadError{LoadError::Compile{std::move(message)}});
}

/// Links and joints that no tree reaches: links below a parent name that is no
/// link of the robot or inside a joint cycle, and joints whose child link does not
/// exist. They are left out; the warnings name them.
std::vector<std::string> left_out_warnings(const urdf::Robot& robot, const std::set<std::string>& compiled_links) {
  std::vector<std::string> warnings;
  std::set<std::string> link_names;
  for (const auto& link : robot.links) {
    link_names.insert(link.name);
    if (compiled_links.contains(link.name)) continue;
    warnings.push_back(fmt::format(
        "URDF link `{}` is not connected to a root link (its parent is not a link of the robot, or it lies in a "
        "joint cycle); it was left out",
        link.name));
  }
  for (const auto& joint : robot.joints) {
    if (link_names.contains(joint.child)) continue;
    warnings.push_back(
        fmt::format("URDF joint `{}` names child link `{}`, which does not exist; the joint was ignored", joint.name,
                    joint.child));
  }
  return warnings;
}

}  // namespace

std::expected<CompiledWorld, LoadError> compile_world(const urdf::Robot& robot) {
  vsd::assets::AssetSpecs assets;
  for (const auto& material : robot.materials) {
    auto added = add_material(material, material.name, assets);
    if (!added) return compile_error(added.error());
  }

  std::map<std::string, std::string> child_to_parent;
  for (const auto& joint : robot.joints) child_to_parent[joint.child] = joint.parent;
  LinkTables tables;
  for (const auto& joint : robot.joints) {
    if (!tables.joints_by_child.emplace(joint.child, &joint).second) {
      return compile_error(fmt::format("{} has multiple parent joint", joint.child));
    }
  }
  for (const auto& link : robot.links) {
    const auto parent = child_to_parent.find(link.name);
    tables.link_groups[parent == child_to_parent.end() ? std::nullopt : std::optional(parent->second)].push_back(&link);
  }
  auto roots_node = tables.link_groups.extract(std::nullopt);
  if (roots_node.empty()) return compile_error("Base link not found");
  const std::vector<const urdf::Link*> roots = std::move(roots_node.mapped());

  std::optional<vsd::multibody::link::Link> world_link;
  std::vector<vsd::multibody::link::Link> floating_roots;
  for (const urdf::Link* root : roots) {
    auto link = compile_link(*root, assets, tables);
    if (!link) return compile_error(link.error());
    if (root->name == "world") {
      if (world_link) return compile_error("Multiple world links found");
      world_link = std::move(*link);
    } else {
      floating_roots.push_back(std::move(*link));
    }
  }

  vsd::multibody::hierarchy::Hierarchy hierarchy;
  if (world_link) hierarchy.bodies.push_back(vsd::multibody::body::Body{std::move(*world_link), false, std::nullopt});
  for (auto& root : floating_roots) {
    hierarchy.bodies.push_back(
        vsd::multibody::body::Body{std::move(root), false, vsd::multibody::joint::FreeJoint{std::nullopt, 0.0f, 0.0f}});
  }

  std::set<std::string> compiled_joint_names;
  std::set<std::string> compiled_links;
  for (auto links = hierarchy.iter_links(); const auto* link = links.next();) {
    if (link->name) compiled_links.insert(*link->name);
    for (const auto& joint : link->joints) {
      if (!joint.name) return compile_error("Compiled URDF joint is missing its name");
      if (!compiled_joint_names.insert(*joint.name).second) {
        return compile_error(fmt::format("Duplicate joint name found in compiled hierarchy: `{}`", *joint.name));
      }
    }
  }

  CompiledWorld out;
  out.warnings = left_out_warnings(robot, compiled_links);
  auto lowered = transmission::lower_actuators(robot.joints, robot.transmissions, compiled_joint_names);
  if (!lowered) return compile_error(lowered.error());
  out.warnings.insert(out.warnings.end(), lowered->warnings.begin(), lowered->warnings.end());

  vsd::World& world = out.world;
  world.name = robot.name;
  world.assets = std::move(assets);
  world.hierarchy = std::move(hierarchy);
  world.actuators = std::move(lowered->actuators);
  world.simulate_option.gravity = std::array<float, 3>{0.0f, 0.0f, -9.81f};
  if (auto valid = world.validate(); !valid) return compile_error(valid.error());
  return out;
}

}  // namespace urdf2vsd::convert::world
