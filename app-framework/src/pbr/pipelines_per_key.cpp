/*
 * Selects which visible entities need their pipelines specialized again, and feeds entities left
 * pending back into that selection.
 */
#include "app_framework/pbr/pipelines_per_key.hpp"

namespace app_framework::pbr {

std::vector<ecs::Entity> DirtySpecializations::iter_to_specialize(ecs::Entity view,
                                                                  const std::vector<ecs::Entity>& visible) const {
  // A wiped view has nothing to reuse, so every visible entity is returned, changed or not.
  if (is_view_wiped(view)) return visible;
  std::vector<ecs::Entity> out;
  for (ecs::Entity e : visible)
    if (changed_renderables.contains(e)) out.push_back(e);
  return out;
}

void DirtySpecializations::clear() {
  changed_renderables.clear();
  removed_renderables.clear();
  changed_views.clear();
}

void PendingMeshMaterialQueues::promote_to_dirty(DirtySpecializations& dirty) {
  // The view is dropped here: an entity pending in one view becomes dirty for all views that see
  // it.
  for (auto& [view, entities] : pending) dirty.changed_renderables.insert(entities.begin(), entities.end());
  pending.clear();
}

}  // namespace app_framework::pbr
