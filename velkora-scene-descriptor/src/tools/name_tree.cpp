// Renaming of the world and its kinematic tree. Each record renames, in this order, the
// names listed in its header; the records of other families rename themselves.

#include "velkora_scene_descriptor/multibody/geom.hpp"
#include "velkora_scene_descriptor/multibody/hierarchy.hpp"
#include "velkora_scene_descriptor/multibody/link.hpp"
#include "velkora_scene_descriptor/multibody/site.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace velkora_scene_descriptor {

using tools::name::NameModifyKind;

namespace {

/// Renames every element of a list of records.
template <class T>
void rename_each(std::vector<T>& items, NameModifyKind kind, std::string_view affix, bool keep_asset_names) {
  for (auto& item : items) item.modify_name_with_kind(kind, affix, keep_asset_names);
}

}  // namespace

void multibody::geom::Geometry::modify_name_with_kind(NameModifyKind kind, std::string_view affix,
                                                      bool keep_asset_names) {
  tools::name::modify_name_with_kind(name, kind, affix);
  if (keep_asset_names) return;
  tools::name::modify_name_with_kind(mesh, kind, affix);
  tools::name::modify_name_with_kind(hfield, kind, affix);
  tools::name::modify_name_with_kind(visual.material, kind, affix);
}

void multibody::site::Site::modify_name_with_kind(NameModifyKind kind, std::string_view affix,
                                                  bool keep_asset_names) {
  tools::name::modify_name_with_kind(name, kind, affix);
  if (!keep_asset_names) tools::name::modify_name_with_kind(material, kind, affix);
}

void multibody::link::Link::modify_name_with_kind(NameModifyKind kind, std::string_view affix,
                                                  bool keep_asset_names) {
  // Every name is renamed on its own, so the walk's order does not matter.
  LinkIterMut links(*this);
  while (Link* link = links.next()) {
    tools::name::modify_name_with_kind(link->name, kind, affix);
    for (auto& joint : link->joints) tools::name::modify_name_with_kind(joint.name, kind, affix);
    rename_each(link->geoms, kind, affix, keep_asset_names);
    rename_each(link->lights, kind, affix, keep_asset_names);
    rename_each(link->cameras, kind, affix, keep_asset_names);
    rename_each(link->sites, kind, affix, keep_asset_names);
    rename_each(link->gaussian_splats, kind, affix, keep_asset_names);
  }
}

void multibody::hierarchy::Hierarchy::modify_name_with_kind(NameModifyKind kind, std::string_view affix,
                                                            bool keep_asset_names) {
  for (auto& body : bodies) {
    body.link.modify_name_with_kind(kind, affix, keep_asset_names);
    if (body.free) tools::name::modify_name_with_kind(body.free->name, kind, affix);
  }
  rename_each(geoms, kind, affix, keep_asset_names);
  rename_each(lights, kind, affix, keep_asset_names);
  rename_each(cameras, kind, affix, keep_asset_names);
  rename_each(sites, kind, affix, keep_asset_names);
  rename_each(gaussian_splats, kind, affix, keep_asset_names);
}

void World::modify_name_with_kind(NameModifyKind kind, std::string_view affix, bool keep_asset_names) {
  tools::name::modify_name_with_kind(name, kind, affix);
  // The asset set is renamed with the flag clear: when assets keep their names the whole
  // set is skipped instead.
  if (!keep_asset_names) assets.modify_name_with_kind(kind, affix, false);
  hierarchy.modify_name_with_kind(kind, affix, keep_asset_names);
  rename_each(actuators, kind, affix, keep_asset_names);
  equality_constraint_set.modify_name_with_kind(kind, affix, keep_asset_names);
  for (auto& pair : collision_ignores.link_pairs) {
    tools::name::modify_name_with_kind(pair[0], kind, affix);
    tools::name::modify_name_with_kind(pair[1], kind, affix);
  }
  sensors.modify_name_with_kind(kind, affix, keep_asset_names);
  tendon_set.modify_name_with_kind(kind, affix, keep_asset_names);
  for (auto& frame : keyframes) tools::name::modify_name_with_kind(frame.name, kind, affix);
}

}  // namespace velkora_scene_descriptor
