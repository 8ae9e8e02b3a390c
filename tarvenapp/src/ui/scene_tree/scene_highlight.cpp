/*
 * Turns the selection of a tree node into flags on the mesh entities that show it. A joint
 * resolves to its link, a link to its geometry entities and a geometry to its child meshes, and
 * this walk is repeated in each scene. Entities that are gone or lack the needed component are
 * skipped, not treated as errors, and the number of flags set is summed for the log.
 */
#include "tarvenapp/ui/scene_tree/scene_highlight.hpp"

#include <cstddef>
#include <optional>

#include "tarven_log/log.hpp"

namespace tarvenapp::ui::scene_tree {

namespace {

namespace ecs = app_framework::ecs;
using app_framework::ecs::to_string;

constexpr const char* kTarget = "tarvenapp::ui::scene_tree";

/// The children of `entity`; none when it is gone or has no children component.
const std::vector<ecs::Entity>* children_of(const SceneHighlightAccess& access, ecs::Entity entity) {
  const auto found = access.children.get(entity);
  // Null covers both a missing entity and a missing component, so callers need a single test; an
  // existing but empty list is still returned as a list.
  return found ? &std::get<0>(*found).entities : nullptr;
}

/// Sets the flag of each flagged child of `geometry`, calling `logged(mesh)` for each;
/// the number set.
template <class Log>
std::size_t set_mesh_flags(const SceneHighlightAccess& access, ecs::Entity geometry, bool selected, Log logged) {
  const std::vector<ecs::Entity>* meshes = children_of(access, geometry);
  if (!meshes) return 0;
  std::size_t count = 0;
  for (const ecs::Entity mesh : *meshes) {
    auto flag = access.flags.get(mesh);
    // Children without the flag component are passed over and not counted: three children of which
    // two carry it give 2.
    if (!flag) continue;
    // Written without a look at the old value, so the count is of flags set, not of flags that
    // changed.
    std::get<0>(*flag)->selected = selected;
    ++count;
    logged(mesh);
  }
  return count;
}

/// The meshes of link `link` in every scene; `joint` names the joint the link was
/// reached through, if any.
std::size_t set_link_flags(const SceneHighlightAccess& access, std::uint64_t link, std::optional<std::uint64_t> joint,
                           bool selected) {
  std::size_t count = 0;
  access.scenes.for_each([&](ecs::Entity scene, const scene::SceneVisualization& visuals) {
    // The list is indexed by link number. A scene with 5 links has no entry for link 7 and is left
    // out without a log line; the return ends the work for this scene only, and the next one is
    // still visited.
    if (link >= visuals.links.size()) return;
    const ecs::Entity link_entity = visuals.links[link];
    const std::vector<ecs::Entity>* geometries = children_of(access, link_entity);
    // No children component and an empty list are treated alike: the scene adds nothing to the
    // count, and the log wording tells a link selected directly from one reached through a joint.
    if (!geometries || geometries->empty()) {
      if (joint)
        TARVEN_LOG_DEBUG(kTarget, "Link entity {} (from joint {}) has no geom children", to_string(link_entity), *joint);
      else
        TARVEN_LOG_DEBUG(kTarget, "Link entity {} (index {}) has no geom children", to_string(link_entity), link);
      return;
    }
    for (const ecs::Entity geometry : *geometries)
      count += set_mesh_flags(access, geometry, selected, [&](ecs::Entity mesh) {
        if (joint)
          TARVEN_LOG_DEBUG(kTarget, "Updated mesh entity {} of geom {} -> joint {} -> link {} (scene {}), selected: {}",
                           to_string(mesh), to_string(geometry), *joint, link, to_string(scene), selected);
        else
          TARVEN_LOG_DEBUG(kTarget, "Updated mesh entity {} of geom {} -> link {} (scene {}), selected: {}",
                           to_string(mesh), to_string(geometry), link, to_string(scene), selected);
      });
  });
  return count;
}

std::size_t set_geometry_flags(const SceneHighlightAccess& access, std::uint64_t geometry, bool selected) {
  std::size_t count = 0;
  access.scenes.for_each([&](ecs::Entity scene, const scene::SceneVisualization& visuals) {
    // Geometries have their own list, so no link is needed to find one. Unlike in the link walk, a
    // scene too short for the index is logged before it is skipped.
    if (geometry >= visuals.geometries.size()) {
      TARVEN_LOG_DEBUG(kTarget, "Geom entity for index {} not found in scene {}", geometry, to_string(scene));
      return;
    }
    count += set_mesh_flags(access, visuals.geometries[geometry], selected, [&](ecs::Entity mesh) {
      TARVEN_LOG_DEBUG(kTarget, "Updated child mesh entity {} of geom {} (scene {}), selected: {}", to_string(mesh),
                       geometry, to_string(scene), selected);
    });
  });
  return count;
}

}  // namespace

// Selecting and deselecting take the same path and differ only in the value written. The last call
// to touch a mesh decides its flag, so callers must keep events in order.
void update_selection_with_entity_map(SceneTreeNode node, bool selected,
                                      const tarvensim_hl::model::SceneTreeViewer& viewer,
                                      const SceneHighlightAccess& access) {
  std::size_t count = 0;
  switch (node.kind) {
    case SceneTreeNodeKind::Link: count = set_link_flags(access, node.index, std::nullopt, selected); break;
    case SceneTreeNodeKind::Joint: {
      // A joint has no meshes of its own and stands for the link it belongs to: joint 3 on link 5
      // flags the meshes of link 5. The index is tested first, as it may not exist in this model.
      const auto& joints = viewer.apparent().joints;
      if (node.index < joints.size())
        count = set_link_flags(access, joints[node.index].link, node.index, selected);
      else
        TARVEN_LOG_DEBUG(kTarget, "Joint {} not found", node.index);
      break;
    }
    case SceneTreeNodeKind::Geom: count = set_geometry_flags(access, node.index, selected); break;
  }
  // Logged for every call, with a count of 0 when the node was not found or has no flagged meshes.
  TARVEN_LOG_DEBUG(kTarget, "Updated {} entities for {} (selected: {})", count, debug(node), selected);
}

}  // namespace tarvenapp::ui::scene_tree
