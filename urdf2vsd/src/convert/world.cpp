/*
 * Turns a parsed robot into a world of bodies, assets and actuators. The joints are checked first,
 * then links are grouped under their parents, and each link without one is compiled as the root of
 * a body. The tables built from the joints are passed to every root's compilation and gather
 * warnings on the way. Actuators come last because they need the set of joint names found in the
 * finished hierarchy. A failure at any step returns at once, so the caller gets a validated world
 * or an error, not a partial one.
 */
#include "urdf2vsd/convert/world.hpp"

#include <algorithm>
#include <iterator>
#include <set>

#include <fmt/core.h>
#include <fmt/format.h>
#include <tarven_log/log.hpp>

#include "convert/link_tree.hpp"
#include "convert/tree_checks.hpp"
#include "urdf2vsd/convert/transmission.hpp"

namespace urdf2vsd::convert::world {

namespace vsd = velkora_scene_descriptor;
using common_compiler::error::LoadError;

namespace {

// The helpers report plain strings; this wraps them as the `Compile` kind of `LoadError`.
std::unexpected<LoadError> compile_error(std::string message) {
  return std::unexpected(LoadError{LoadError::Compile{std::move(message)}});
}

}  // namespace

std::expected<CompiledWorld, LoadError> compile_world(const urdf::Robot& robot) {
  // Has to come first: the maps below hold one joint per child, so with a second parent
  // `child_to_parent` would keep the last joint and `joints_by_child` the first.
  if (auto checked = check_joint_links(robot); !checked) return compile_error(checked.error());
  // Shared by the materials and all the roots, and moved into the world only at the end.
  vsd::assets::AssetSpecs assets;
  for (const auto& material : robot.materials) {
    auto added = add_material(material, material.name, assets);
    if (!added) return compile_error(added.error());
  }

  // A link freed by a floating joint is a root of its own; its joints still place it.
  const std::set<std::string> freed = freed_links(robot);
  std::map<std::string, std::string> child_to_parent;
  std::map<std::string, std::string> free_joint_names;
  for (const auto& joint : robot.joints) {
    // Leaving a freed link out of `child_to_parent` is what makes it a root. With `base` to `arm`
    // revolute and `base` to `ball` floating, the groups become none: [base, ball] and base:
    // [arm].
    if (freed.contains(joint.child)) {
      free_joint_names.emplace(joint.child, joint.name);
    } else {
      child_to_parent[joint.child] = joint.parent;
    }
  }
  GeomNames geom_names(robot);
  LinkTables tables;
  // The tables point to this local object, so it has to stay alive as long as they are used.
  tables.geom_names = &geom_names;
  // Holds the floating joints too, unlike `child_to_parent`, and must be complete before the rest
  // placements are computed from it on the next line.
  for (const auto& joint : robot.joints) tables.joints_by_child.emplace(joint.child, &joint);
  for (const std::string& link : freed) tables.freed_placements.emplace(link, rest_placement(link, tables.joints_by_child));
  for (const auto& link : robot.links) {
    const auto parent = child_to_parent.find(link.name);
    // Links without a parent share the `nullopt` key; within a group they keep the order of the
    // document.
    tables.link_groups[parent == child_to_parent.end() ? std::nullopt : std::optional(parent->second)].push_back(&link);
  }
  auto roots_node = tables.link_groups.extract(std::nullopt);
  // With cycles already refused, some link is always without a parent, so this is reached only by
  // a robot with no links.
  if (roots_node.empty()) return compile_error("Base link not found");
  const std::vector<const urdf::Link*> roots = std::move(roots_node.mapped());

  std::optional<vsd::multibody::link::Link> world_link;
  std::vector<std::pair<vsd::multibody::link::Link, std::optional<std::string>>> floating_roots;
  for (const urdf::Link* root : roots) {
    auto link = compile_link(*root, assets, tables);
    if (!link) return compile_error(link.error());
    if (root->name == "world") {
      // Two parentless links can both be called `world`, as nothing before this point compares
      // link names with each other.
      if (world_link) return compile_error(fmt::format("Multiple world links found at line: {}", root->line));
      world_link = std::move(*link);
    } else {
      // The free joint of a freed link is named after its floating joint.
      const auto free_name = free_joint_names.find(root->name);
      floating_roots.emplace_back(std::move(*link), free_name == free_joint_names.end()
                                                        ? std::nullopt
                                                        : std::optional<std::string>(free_name->second));
    }
  }

  if (const auto& qualified = geom_names.qualified(); !qualified.empty()) {
    constexpr std::size_t kListed = 5;
    // Keeps the log line short: seven names print as the first five and " and 2 more".
    const std::size_t listed = std::min(qualified.size(), kListed);
    TARVEN_LOG_INFO("urdf2vsd::convert::world",
                    "geometry names borne by more than one geometry are qualified by their link, as "
                    "`{{link}}/{{name}}`: `{}`{}",
                    fmt::join(qualified.begin(), qualified.begin() + static_cast<std::ptrdiff_t>(listed), "`, `"),
                    qualified.size() > listed ? fmt::format(" and {} more", qualified.size() - listed) : "");
  }

  vsd::multibody::hierarchy::Hierarchy hierarchy;
  // The world link, if there is one, becomes the first body and has no free joint, so it stays
  // fixed. The other roots follow in document order, each with a free joint.
  if (world_link) hierarchy.bodies.push_back(vsd::multibody::body::Body{std::move(*world_link), false, std::nullopt});
  for (auto& [root, free_name] : floating_roots) {
    hierarchy.bodies.push_back(vsd::multibody::body::Body{std::move(root), false,
                                                          vsd::multibody::joint::FreeJoint{std::move(free_name), 0.0f, 0.0f}});
  }

  std::set<std::string> compiled_joint_names;
  for (auto links = hierarchy.iter_links(); const auto* link = links.next();) {
    for (const auto& joint : link->joints) {
      // Only joints held by links are collected. The free joints belong to the bodies, so their
      // names are not in the set that the actuators are lowered against.
      if (!joint.name) return compile_error("Compiled URDF joint is missing its name");
      if (!compiled_joint_names.insert(*joint.name).second) {
        return compile_error(fmt::format("Duplicate joint name found in compiled hierarchy: `{}`", *joint.name));
      }
    }
  }

  CompiledWorld out;
  auto lowered = transmission::lower_actuators(robot.joints, robot.transmissions, compiled_joint_names);
  if (!lowered) return compile_error(lowered.error());
  // Warnings from the links come before those from the actuators.
  out.warnings = std::move(tables.warnings);
  out.warnings.insert(out.warnings.end(), std::make_move_iterator(lowered->warnings.begin()),
                      std::make_move_iterator(lowered->warnings.end()));

  vsd::World& world = out.world;
  world.name = robot.name;
  world.assets = std::move(assets);
  world.hierarchy = std::move(hierarchy);
  world.actuators = std::move(lowered->actuators);
  // URDF has no gravity setting, so standard gravity along negative z, in m/s², is written for
  // every robot.
  world.simulate_option.gravity = std::array<float, 3>{0.0f, 0.0f, -9.81f};
  // Runs after every field is filled in, so it judges the world exactly as it is returned.
  if (auto valid = world.validate(); !valid) return compile_error(valid.error());
  return out;
}

}  // namespace urdf2vsd::convert::world
