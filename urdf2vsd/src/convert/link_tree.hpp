#pragma once

// The link tables of one robot compile, and the walk that turns one root link and
// everything below it into a scene-descriptor link tree.

#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <velkora_scene_descriptor/assets.hpp>
#include <velkora_scene_descriptor/multibody/link.hpp>

#include "convert/rest_placement.hpp"
#include "urdf2vsd/robot.hpp"

namespace urdf2vsd::convert::world {

/// Geometry names as the compiled world keeps them. URDF names collisions and visuals
/// per link (exporters name every link's collision `collision`), the scene descriptor
/// per world: a name that more than one geometry of the robot bears becomes
/// "{link}/{name}" (with "#{k}" after it, k = 1, 2, ..., until it is unique).
class GeomNames {
public:
  explicit GeomNames(const urdf::Robot& robot);

  /// The compiled name of a geometry of link `link` named `name` in the file.
  std::optional<std::string> compiled(const std::optional<std::string>& name, const std::string& link);

  /// The names that were qualified, in the order first met.
  const std::vector<std::string>& qualified() const { return qualified_; }

private:
  std::map<std::string, std::size_t> counts_;
  std::set<std::string> used_;
  std::vector<std::string> qualified_;
  std::set<std::string> qualified_set_;
};

struct LinkTables {
  /// Child link name to the joint that carries it; taken out as the child is compiled.
  std::map<std::string, const urdf::Joint*> joints_by_child;
  /// Parent link name (none for the roots) to the links below it, in link order;
  /// taken out as the parent is compiled.
  std::map<std::optional<std::string>, std::vector<const urdf::Link*>> link_groups;
  /// Where each link freed by a floating joint starts: its rest placement, since as a
  /// root of its own it is placed in the world frame.
  std::map<std::string, RestPlacement> freed_placements;
  GeomNames* geom_names = nullptr;
  /// Warnings of the links, said by the load once it succeeds.
  std::vector<std::string> warnings;
};

/// Compiles `root` and its subtree. Children are compiled before their parent's own
/// joint, geometry and inertial (this order decides which inline material definition
/// is seen first). The walk keeps its own stack, so long chains cannot exhaust the
/// call stack.
std::expected<velkora_scene_descriptor::multibody::link::Link, std::string> compile_link(
    const urdf::Link& root, velkora_scene_descriptor::assets::AssetSpecs& assets, LinkTables& tables);

/// Enters a robot-level or inline material (and its texture) into the assets, after
/// checking its color: "Color must be in the range 0.0..=1.0:{}".
std::expected<void, std::string> add_material(const urdf::Material& material, const std::string& name,
                                              velkora_scene_descriptor::assets::AssetSpecs& assets);

}  // namespace urdf2vsd::convert::world
