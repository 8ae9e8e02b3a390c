#include "velkora_scene_descriptor/tools/sub_world.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>

namespace velkora_scene_descriptor::tools::sub_world {

using multibody::link::Link;
using Names = std::set<std::string, std::less<>>;

namespace {

/// Coordinates of a free joint: a position and a unit quaternion; a 6-vector of velocity.
constexpr std::size_t FREE_DOF_POS = 7;
constexpr std::size_t FREE_DOF_VEL = 6;

/// Where the selected subtree's coordinates lie in the world's joint order.
struct Slices {
  std::size_t pos_offset = 0;
  std::size_t vel_offset = 0;
  std::size_t pos_len = 0;
  std::size_t vel_len = 0;
};

Slices locate(const World& world, const Link& selected) {
  Slices slices;
  for (const auto& body : world.hierarchy.bodies) {
    if (body.free) {
      if (&body.link == &selected) {
        // The free body's base: its free coordinates lead the slice.
        slices.pos_len = FREE_DOF_POS;
        slices.vel_len = FREE_DOF_VEL;
        break;
      }
      slices.pos_offset += FREE_DOF_POS;
      slices.vel_offset += FREE_DOF_VEL;
    }
    bool found = false;
    auto links = body.link.iter_links();
    while (const Link* link = links.next()) {
      if (link == &selected) {
        found = true;
        break;
      }
      for (const auto& joint : link->joints) {
        slices.pos_offset += multibody::joint::num_dof_pos(joint.type_);
        slices.vel_offset += multibody::joint::num_dof_vel(joint.type_);
      }
    }
    if (found) break;
  }
  slices.pos_len += selected.num_dof_pos();
  slices.vel_len += selected.num_dof_vel();
  return slices;
}

/// The names the subtree holds or refers to.
struct References {
  Names links, joints, geoms, meshes, hfields, materials, sites, gaussian_clouds;
};

void insert(Names& names, const std::optional<std::string>& name) {
  if (name) names.insert(*name);
}

References collect(const Link& selected) {
  References refs;
  auto links = selected.iter_links();
  while (const Link* link = links.next()) {
    insert(refs.links, link->name);
    for (const auto& joint : link->joints) insert(refs.joints, joint.name);
    for (const auto& geom : link->geoms) {
      insert(refs.geoms, geom.name);
      insert(refs.meshes, geom.mesh);
      insert(refs.hfields, geom.hfield);
      insert(refs.materials, geom.visual.material);
    }
    for (const auto& site : link->sites) insert(refs.sites, site.name);
    for (const auto& splat : link->gaussian_splats) refs.gaussian_clouds.insert(splat.asset);
  }
  return refs;
}

/// Copies of the entries of `source` whose keys are in `names`.
template <class V>
std::map<std::string, V> kept(const std::map<std::string, V>& source, const Names& names) {
  std::map<std::string, V> out;
  for (const auto& [key, value] : source) {
    if (names.contains(key)) out.emplace(key, value);
  }
  return out;
}

assets::AssetSpecs keep_assets(const assets::AssetSpecs& source, const References& refs) {
  assets::AssetSpecs out;
  out.meshes = kept(source.meshes, refs.meshes);
  out.materials = kept(source.materials, refs.materials);
  out.hfields = kept(source.hfields, refs.hfields);
  out.gaussian_clouds = kept(source.gaussian_clouds, refs.gaussian_clouds);
  Names textures;
  for (const auto& [key, material] : out.materials) {
    insert(textures, material.texture_name);
    for (const auto& layer : material.layers) insert(textures, layer.texture_name);
  }
  out.textures = kept(source.textures, textures);
  return out;
}

bool contains(const Names& names, const std::optional<std::string>& name) { return !name || names.contains(*name); }

template <class LinkAnchor, class SitePair, class Type>
bool refers_inside(const Type& type, const References& refs) {
  if (const auto* anchor = std::get_if<LinkAnchor>(&type)) {
    return refs.links.contains(anchor->link_a) && contains(refs.links, anchor->link_b);
  }
  const auto& pair = std::get<SitePair>(type);
  return refs.sites.contains(pair.site_a) && refs.sites.contains(pair.site_b);
}

constraint::EqualityConstraintSet keep_equalities(const constraint::EqualityConstraintSet& source,
                                                  const References& refs) {
  using namespace constraint;
  EqualityConstraintSet out;
  for (const auto& connect : source.connects) {
    if (refers_inside<ConnectLinkAnchor, ConnectSitePair>(connect.connect_type, refs)) out.connects.push_back(connect);
  }
  for (const auto& weld : source.welds) {
    if (refers_inside<WeldLinkAnchor, WeldSitePair>(weld.weld_type, refs)) out.welds.push_back(weld);
  }
  for (const auto& joint : source.joints) {
    if (refs.joints.contains(joint.joint_a) && contains(refs.joints, joint.joint_b)) out.joints.push_back(joint);
  }
  return out;
}

sensor::SensorSet keep_sensors(const sensor::SensorSet& source, const References& refs) {
  using namespace sensor;
  SensorSet out;
  for (const auto& s : source.subtree) {
    if (refs.links.contains(s.link)) out.subtree.push_back(s);
  }
  for (const auto& s : source.frame) {
    // Only the sampled object decides; the reference frame is not examined.
    const bool inside = std::visit(
        [&](const auto& object) {
          using Object = std::decay_t<decltype(object)>;
          if constexpr (std::is_same_v<Object, GeomObject>) return refs.geoms.contains(object.value);
          else if constexpr (std::is_same_v<Object, SiteObject>) return refs.sites.contains(object.value);
          else return refs.links.contains(object.value);
        },
        static_cast<const ObjectType::variant&>(s.object_type));
    if (inside) out.frame.push_back(s);
  }
  for (const auto& s : source.joint) {
    if (refs.joints.contains(s.joint)) out.joint.push_back(s);
  }
  for (const auto& s : source.touch) {
    if (refs.sites.contains(s.site)) out.touch.push_back(s);
  }
  for (const auto& s : source.contact) {
    const bool inside = std::visit(
        [&](const auto& pair) {
          const Names& names = std::is_same_v<std::decay_t<decltype(pair)>, GeomPair> ? refs.geoms : refs.links;
          return names.contains(pair.a) && names.contains(pair.b);
        },
        static_cast<const ContactMatch::variant&>(s.match_));
    if (inside) out.contact.push_back(s);
  }
  for (const auto& s : source.lidar) {
    if (refs.sites.contains(s.site)) out.lidar.push_back(s);
  }
  return out;
}

/// "'home'" for a named keyframe, "at index 3" for an unnamed one.
std::string keyframe_label(const keyframe::Keyframe& frame, std::size_t index) {
  return frame.name ? fmt::format("'{}'", *frame.name) : fmt::format("at index {}", index);
}

/// The slice [offset, offset + len) of a non-empty list; an empty list stays empty.
std::expected<std::vector<float>, std::string> cut(const std::vector<float>& values, std::size_t offset,
                                                   std::size_t len, std::string_view list, const std::string& label,
                                                   std::string_view link_name) {
  if (values.empty()) return std::vector<float>{};
  if (values.size() < offset || values.size() - offset < len) {
    return std::unexpected(fmt::format("Keyframe {} cannot be cut for link '{}': {} holds {} values, the slice needs "
                                       "{} from offset {}",
                                       label, link_name, list, values.size(), len, offset));
  }
  const auto begin = values.begin() + static_cast<std::ptrdiff_t>(offset);
  return std::vector<float>(begin, begin + static_cast<std::ptrdiff_t>(len));
}

std::expected<std::vector<keyframe::Keyframe>, std::string> cut_keyframes(const std::vector<keyframe::Keyframe>& source,
                                                                          const Slices& slices,
                                                                          const std::vector<std::size_t>& actuators,
                                                                          std::string_view link_name) {
  std::vector<keyframe::Keyframe> out;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const auto& frame = source[i];
    const std::string label = keyframe_label(frame, i);
    keyframe::Keyframe sub{.name = frame.name, .time = frame.time, .dof_pos = {}, .dof_vel = {}, .ctrl = {}};
    auto dof_pos = cut(frame.dof_pos, slices.pos_offset, slices.pos_len, "dof_pos", label, link_name);
    if (!dof_pos) return std::unexpected(dof_pos.error());
    auto dof_vel = cut(frame.dof_vel, slices.vel_offset, slices.vel_len, "dof_vel", label, link_name);
    if (!dof_vel) return std::unexpected(dof_vel.error());
    sub.dof_pos = std::move(*dof_pos);
    sub.dof_vel = std::move(*dof_vel);
    if (!frame.ctrl.empty()) {
      for (const std::size_t index : actuators) {
        if (index >= frame.ctrl.size()) {
          return std::unexpected(fmt::format(
              "Keyframe {} cannot be cut for link '{}': ctrl holds {} values, the kept actuator at index {} needs {}",
              label, link_name, frame.ctrl.size(), index, index + 1));
        }
        sub.ctrl.push_back(frame.ctrl[index]);
      }
    }
    if (sub.dof_pos.empty() && sub.dof_vel.empty() && sub.ctrl.empty()) continue;
    out.push_back(std::move(sub));
  }
  return out;
}

std::string not_found(std::string_view link_name, const World& world) {
  return fmt::format("Link '{}' not found in the world {}", link_name, world.name);
}

}  // namespace

std::expected<World, std::string> gen_sub_world(const World& world, std::string_view link_name) {
  const Link* selected = world.hierarchy.find_link(link_name);
  if (!selected) return std::unexpected(not_found(link_name, world));
  const Slices slices = locate(world, *selected);
  const References refs = collect(*selected);

  World sub;
  sub.name = world.name;
  sub.source_path = world.source_path;
  sub.assets = keep_assets(world.assets, refs);

  Names tendons;
  for (const auto& tendon : world.tendon_set.joint_tendons) {
    const bool inside = std::ranges::all_of(
        tendon.joints, [&](const tendon::JointTendonNode& node) { return refs.joints.contains(node.joint_name); });
    if (!inside) continue;
    insert(tendons, tendon.name);
    sub.tendon_set.joint_tendons.push_back(tendon);
  }

  std::vector<std::size_t> kept_actuators;
  for (std::size_t i = 0; i < world.actuators.size(); ++i) {
    const auto& target = world.actuators[i].target;
    const std::string& name = target.target_name();
    const bool inside = std::holds_alternative<actuator::TendonTarget>(target) ? tendons.contains(name)
                        : std::holds_alternative<actuator::LinkTarget>(target) ? refs.links.contains(name)
                                                                               : refs.joints.contains(name);
    if (!inside) continue;
    sub.actuators.push_back(world.actuators[i]);
    kept_actuators.push_back(i);
  }

  sub.equality_constraint_set = keep_equalities(world.equality_constraint_set, refs);
  for (const auto& pair : world.collision_ignores.link_pairs) {
    if (refs.links.contains(pair[0]) && refs.links.contains(pair[1])) sub.collision_ignores.link_pairs.push_back(pair);
  }
  sub.sensors = keep_sensors(world.sensors, refs);

  auto keyframes = cut_keyframes(world.keyframes, slices, kept_actuators, link_name);
  if (!keyframes) return std::unexpected(keyframes.error());
  sub.keyframes = std::move(*keyframes);

  auto hierarchy = world.hierarchy.get_sub(link_name);
  if (!hierarchy) return std::unexpected(not_found(link_name, world));
  sub.hierarchy = std::move(*hierarchy);
  return sub;
}

}  // namespace velkora_scene_descriptor::tools::sub_world
