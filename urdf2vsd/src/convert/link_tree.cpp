/*
 * Builds the scene link tree below one root. compile_link walks the URDF links depth first with
 * its own stack, and finish_link assembles each link once its children are done. The walk uses up
 * the shared LinkTables: joints and child groups are taken out as they are visited, while geometry
 * names and warnings build up across links. Materials and meshes go into the shared assets, where
 * the first material definition of a name wins, so the visiting order affects the result.
 */
#include "convert/link_tree.hpp"

#include <fmt/core.h>
#include <fmt/format.h>
#include <phys_inertia/diagonalize.hpp>
#include <tarven_log/log.hpp>

#include "urdf2vsd/convert/geom.hpp"
#include "urdf2vsd/convert/joint.hpp"

namespace urdf2vsd::convert::world {

namespace vsd = velkora_scene_descriptor;
using vsd::multibody::link::Link;

namespace {

// Extracting the node moves the value out without a copy and removes the key, so a second take of
// the same key returns nothing.
template <class K, class V>
std::optional<V> take(std::map<K, V>& map, const K& key) {
  auto node = map.extract(key);
  if (node.empty()) return std::nullopt;
  return std::move(node.mapped());
}

/// Why a link's mass is left to its geometries, with the line that says so: a written 0, an
/// <inertial> without <mass>, or no <inertial>.
std::string massless_cause(const urdf::Link& link) {
  const urdf::Inertial& inertial = link.inertial;
  // The order of the tests matters: a link whose mass was written also has an inertial element,
  // and the written mass is the more exact cause to name.
  if (inertial.mass_line) return fmt::format("has mass 0 at line: {}", *inertial.mass_line);
  if (inertial.line) return fmt::format("has an <inertial> without <mass> at line: {}", *inertial.line);
  return fmt::format("has no <inertial> at line: {}", link.line);
}

/// A mass of 0 leaves the link's mass and inertia to the compile, which takes them from
/// its geometries' density: said in one warning for the link when it has geometries.
vsd::physics::Inertia inertial_of(const urdf::Link& link, std::vector<std::string>& warnings) {
  const urdf::Inertial& inertial = link.inertial;
  if (inertial.mass == 0.0) {
    // A link with neither collisions nor visuals, such as a pure frame, gets the same default
    // inertia but no warning, because it has no geometries to take a mass from.
    if (!link.collisions.empty() || !link.visuals.empty()) {
      warnings.push_back(fmt::format("link `{}` {}; its mass and inertia are taken from its geometries instead",
                                     link.name, massless_cause(link)));
    }
    return {};
  }
  Eigen::Matrix3d tensor;
  // URDF stores six values of a symmetric tensor; each off-diagonal one is entered twice, on both
  // sides of the diagonal.
  tensor << inertial.ixx, inertial.ixy, inertial.ixz, inertial.ixy, inertial.iyy, inertial.iyz, inertial.ixz,
      inertial.iyz, inertial.izz;
  const auto [moments, principal] = phys_inertia::Mat3Ext::diagonalize(tensor.cast<float>());
  vsd::physics::Inertia result;
  result.pos = inertial.origin.xyz.cast<float>();
  // The moments hold along the principal axes. The principal rotation leads from those axes to the
  // inertial frame, and the origin's rotation from there to the link frame, so the factors cannot
  // be swapped.
  result.orientation = geom::rotation_of(inertial.origin.rpy) * principal;
  result.mass = static_cast<float>(inertial.mass);
  result.diag_inertia = moments;
  return result;
}

/// The link's own part, once its children are compiled: pose and joint from its
/// parent joint, geometries (collisions, then visuals with their materials), inertial.
std::expected<Link, std::string> finish_link(const urdf::Link& source, bool root, std::vector<Link> children,
                                             vsd::assets::AssetSpecs& assets, LinkTables& tables) {
  Link link;
  link.name = source.name;
  // Taking the joint out breaks the upward chain that rest_placement follows through this map, so
  // placements of freed links have to be worked out before the walk starts.
  if (const auto parent_joint = take(tables.joints_by_child, source.name)) {
    const urdf::Joint& joint = **parent_joint;
    link.local_translation = joint.origin.xyz.cast<float>();
    link.local_rotation = geom::rotation_of(joint.origin.rpy);
    // A root with a parent joint was freed by it: the joint is its body's free joint,
    // not one of the link's, and the link starts where the tree held it.
    if (const auto freed = tables.freed_placements.find(source.name); root && freed != tables.freed_placements.end()) {
      link.local_translation = freed->second.translation;
      link.local_rotation = freed->second.rotation;
    }
    // For a root, the default-constructed expected holds an empty optional, meaning success with
    // no joint, so both cases share the error check below.
    auto compiled = root ? std::expected<std::optional<vsd::multibody::joint::Joint>, std::string>()
                         : joint::compile_joint(joint);
    if (!compiled) return std::unexpected(compiled.error());
    if (*compiled) link.joints.push_back(std::move(**compiled));
  }
  for (const auto& collision : source.collisions) {
    link.geoms.push_back(geom::compile_geom(collision, assets));
    // compile_geom has set the name as written in the file; it is replaced here by one that is
    // unique in the world. Visuals get the same treatment below.
    link.geoms.back().name = tables.geom_names->compiled(collision.name, source.name);
  }
  for (std::size_t i = 0; i < source.visuals.size(); ++i) {
    const urdf::Visual& visual = source.visuals[i];
    std::optional<std::string> material_name;
    if (visual.material) {
      // A material without a name gets one from the link and the visual's index: the second visual
      // of link arm yields arm_material_1.
      material_name = visual.material->name.empty() ? fmt::format("{}_material_{}", source.name, i)
                                                    : visual.material->name;
      // Robot-level materials and earlier definitions win.
      if (!assets.materials.contains(*material_name)) {
        auto added = add_material(*visual.material, *material_name, assets);
        if (!added) return std::unexpected(added.error());
      }
    }
    link.geoms.push_back(geom::compile_geom(visual, material_name, assets));
    link.geoms.back().name = tables.geom_names->compiled(visual.name, source.name);
  }
  link.inertial = inertial_of(source, tables.warnings);
  link.children = std::move(children);
  return link;
}

}  // namespace

// Counts names over the whole robot before the first one is handed out, with collisions and
// visuals in one count. Names borne once are kept verbatim, so they are reserved up front and a
// qualified name cannot collide with them.
GeomNames::GeomNames(const urdf::Robot& robot) {
  for (const auto& link : robot.links) {
    for (const auto& collision : link.collisions) {
      if (collision.name) ++counts_[*collision.name];
    }
    for (const auto& visual : link.visuals) {
      if (visual.name) ++counts_[*visual.name];
    }
  }
  for (const auto& [name, count] : counts_) {
    if (count == 1) used_.insert(name);
  }
}

// Each call for a shared name reserves a new result, so it must run once per geometry. Two
// geometries named collision in link arm become arm/collision and arm/collision#1. An unnamed
// geometry stays unnamed, and a name that the robot passed to the constructor does not contain
// makes at() throw.
std::optional<std::string> GeomNames::compiled(const std::optional<std::string>& name, const std::string& link) {
  if (!name || counts_.at(*name) == 1) return name;
  // The set keeps repeats out of the list, while the vector preserves the order in which the names
  // were first met.
  if (qualified_set_.insert(*name).second) qualified_.push_back(*name);
  const std::string base = fmt::format("{}/{}", link, *name);
  std::string candidate = base;
  for (std::size_t k = 1; !used_.insert(candidate).second; ++k) candidate = fmt::format("{}#{}", base, k);
  return candidate;
}

// The color is checked before the assets are touched, so a refused material leaves no entry
// behind. An existing entry of the same name is overwritten, which is why finish_link looks for
// the name first. Textures are keyed by their file, so materials that name the same file share one
// entry.
std::expected<void, std::string> add_material(const urdf::Material& material, const std::string& name,
                                              vsd::assets::AssetSpecs& assets) {
  vsd::visuals::Material entry;
  entry.name = name;
  if (material.color) {
    const Eigen::Vector4f rgba = material.color->cast<float>();
    auto color = vsd::visuals::Color::make(rgba[0], rgba[1], rgba[2], rgba[3]);
    if (!color) return std::unexpected(color.error().message());
    entry.color = *color;
  }
  if (material.texture) {
    vsd::visuals::Texture texture;
    texture.name = *material.texture;
    texture.source = vsd::visuals::TextureFile{*material.texture};
    texture.type_ = vsd::visuals::TextureType::D2;
    texture.color_space = vsd::visuals::ColorSpace::Srgb;
    texture.gen_mipmaps = true;
    texture.compress = false;
    assets.textures.insert_or_assign(*material.texture, std::move(texture));
    entry.texture_name = *material.texture;
  }
  assets.materials.insert_or_assign(name, std::move(entry));
  return {};
}

std::expected<Link, std::string> compile_link(const urdf::Link& root, vsd::assets::AssetSpecs& assets,
                                              LinkTables& tables) {
  // One open link on the walk: its children, the index of the next one to visit, and the results
  // of those already compiled.
  struct Frame {
    const urdf::Link* link;
    std::vector<const urdf::Link*> group;
    std::size_t next_child = 0;
    std::vector<Link> compiled_children;
  };
  const auto open = [&](const urdf::Link* link) {
    // A link without an entry in link_groups is a leaf and gets an empty group. The key is a
    // filled optional, so the roots' group, stored under the empty one, is not touched here.
    return Frame{link, take(tables.link_groups, std::optional<std::string>(link->name)).value_or(std::vector<const urdf::Link*>{}), 0, {}};
  };
  std::vector<Frame> stack;
  stack.push_back(open(&root));
  while (true) {
    if (stack.back().next_child < stack.back().group.size()) {
      // The index is advanced before the push, because push_back may move the frames and make
      // references into the stack invalid.
      const urdf::Link* child = stack.back().group[stack.back().next_child++];
      stack.push_back(open(child));
      continue;
    }
    Frame done = std::move(stack.back());
    stack.pop_back();
    // The frame is already popped, so an empty stack means that this link is the root. That tells
    // finish_link whether to place it as a freed body or to compile its parent joint.
    auto link = finish_link(*done.link, stack.empty(), std::move(done.compiled_children), assets, tables);
    if (!link) return link;
    if (stack.empty()) return link;
    // Children finish in the order they were opened, so the compiled list keeps the order of the
    // URDF group.
    stack.back().compiled_children.push_back(std::move(*link));
  }
}

}  // namespace urdf2vsd::convert::world
