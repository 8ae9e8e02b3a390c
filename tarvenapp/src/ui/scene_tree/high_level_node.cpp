/*
 * Translates a node of the low-level model into the node of the same kind in the apparent model.
 * The kind selects one of three lookups, and a lookup without a match makes the whole result
 * empty. Links and joints are found by a linear scan, geometry through a direct table.
 */
#include "tarvenapp/ui/scene_tree/high_level_node.hpp"

#include <cstdint>

#include "tarvensim_core/model/absent_index.hpp"

namespace tarvenapp::ui::scene_tree {

namespace {

using tarvensim_hl::model::apparent::ApparentModel;

std::optional<std::uint64_t> user_link_of(const ApparentModel& apparent, std::uint64_t low_link) {
  // Low link 0 never maps to a user link, whatever ranges the maps hold.
  if (low_link == 0) return std::nullopt;
  for (std::uint64_t link = 0; link < apparent.low_link_maps.size(); ++link) {
    const tarvensim_hl::model::link::LowLinkMap& map = apparent.low_link_maps[link];
    // The range is half-open: first 3 with count 2 covers links 3 and 4, and a count of 0 matches
    // nothing.
    if (map.kind == tarvensim_hl::model::link::LowLinkKind::Articulated && map.first <= low_link &&
        low_link < map.first + map.count)
      return link;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> user_joint_of(const ApparentModel& apparent, std::uint64_t low_joint) {
  // A joint without a low-level joint holds an empty optional, which equals no index and is passed
  // over.
  for (std::uint64_t joint = 0; joint < apparent.joints.size(); ++joint)
    if (apparent.joints[joint].low_joint == low_joint) return joint;
  return std::nullopt;
}

std::optional<std::uint64_t> geometry_of(const ApparentModel& apparent, std::uint64_t collider) {
  if (collider >= apparent.collider_to_geom.size()) return std::nullopt;
  const std::uint64_t geometry = apparent.collider_to_geom[collider];
  // The table marks a collider that has no geometry with this value, which must not escape as an
  // index.
  if (geometry == tarvensim_core::model::kAbsentIndex) return std::nullopt;
  return geometry;
}

}  // namespace

std::optional<SceneTreeNode> high_level_node(const ApparentModel& apparent, SceneTreeNode low) {
  std::optional<std::uint64_t> index;
  switch (low.kind) {
    case SceneTreeNodeKind::Link: index = user_link_of(apparent, low.index); break;
    case SceneTreeNodeKind::Joint: index = user_joint_of(apparent, low.index); break;
    case SceneTreeNodeKind::Geom: index = geometry_of(apparent, low.index); break;
  }
  if (!index) return std::nullopt;
  return SceneTreeNode{low.kind, *index};
}

}  // namespace tarvenapp::ui::scene_tree
