/*
 * Keeps the two sides of the hierarchy in step: ChildOf on the child is the link that gets set,
 * and its hooks maintain the matching Children list on the parent. Removing a Children list
 * through its hook despawns the listed entities, which carries a despawn down the tree.
 */
#include "app_framework/transform/hierarchy.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace app_framework::transform {

void ChildOf::check(const ecs::World& world, ecs::Entity child, const ChildOf& value) {
  if (!world.is_alive(value.parent))
    tarven_utils::fault(ecs::World::missing_entity_text("attach a child to", value.parent));
  // Climbs from the new parent to its root. Starting at the parent itself also catches an entity
  // made its own child.
  for (ecs::Entity at = value.parent;;) {
    if (at == child)
      tarven_utils::fault(fmt::format("Entity {} cannot be a child of {}: the hierarchy would have a cycle",
                                      ecs::to_string(child), ecs::to_string(value.parent)));
    const ChildOf* up = world.get<ChildOf>(at);
    if (!up) break;
    at = up->parent;
  }
}

void ChildOf::on_insert(ecs::World& world, ecs::Entity child) {
  const ecs::Entity parent = world.get<ChildOf>(child)->parent;
  if (auto children = world.get_mut<Children>(parent)) {
    (*children)->entities.push_back(child);
    return;
  }
  world.insert(parent, Children{{child}});
}

void ChildOf::on_replace(ecs::World& world, ecs::Entity child) {
  const ecs::Entity parent = world.get<ChildOf>(child)->parent;
  auto children = world.get_mut<Children>(parent);
  // The parent may have no list any more, and then there is nothing to detach from.
  if (!children) return;
  std::erase((*children)->entities, child);
  if (children->read().entities.empty()) {
    // Removed from storage directly: the empty list's despawn hook has nothing to do.
    world.storage<Children>()->remove(parent, world.change_tick());
  }
}

void Children::on_remove(ecs::World& world, ecs::Entity parent) {
  const std::vector<ecs::Entity> children = world.get<Children>(parent)->entities;  // copy: children detach
  for (ecs::Entity child : children) world.despawn(child);
}

// Depth first, parents before children and without the root: for a root with children A and B,
// where A has child C, the result is A, C, B.
std::vector<ecs::Entity> descendants(const ecs::World& world, ecs::Entity root) {
  std::vector<ecs::Entity> out;
  std::vector<ecs::Entity> stack{root};
  while (!stack.empty()) {
    const ecs::Entity at = stack.back();
    stack.pop_back();
    if (at != root) out.push_back(at);
    // Pushed in reverse so that the first child is popped first.
    if (const Children* children = world.get<Children>(at))
      for (auto it = children->entities.rbegin(); it != children->entities.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

}  // namespace app_framework::transform
