/*
 * Reduces the hits reported for this frame to one hovered entity per pointer, then mirrors that
 * onto PickingInteraction components. HoverMap links the two steps: update_hover rebuilds it and
 * update_interactions reads it, so they must run in that order.
 */
#include <algorithm>
#include <map>

#include "picking_systems.hpp"

namespace app_framework::picking {

void update_hover(app::MessageReader<PointerHits> hits, app::ResMut<HoverMap> hover,
                  app::ResMut<PreviousHoverMap> previous, ecs::Query<PointerId> pointers) {
  // Saved before the rebuild below; pointer_events compares the two maps to find what was entered
  // and left.
  previous->map = hover.read();
  struct Best {
    int order;
    ecs::Entity entity;
    HitData hit;
  };
  std::map<PointerId, Best> best;
  for (const PointerHits* message : hits.read()) {
    if (message->picks.empty()) continue;
    // Looks at the first pick alone, so a backend has to put its nearest hit in front.
    const auto& [entity, hit] = message->picks.front();
    auto found = best.find(message->pointer);
    // Camera order beats depth: order 1 at depth 9 wins over order 0 at depth 2. Within one order
    // the smaller depth wins, and a full tie keeps the earlier message.
    const bool better = found == best.end() || message->order > found->second.order ||
                        (message->order == found->second.order && hit.depth < found->second.hit.depth);
    if (better) best.insert_or_assign(message->pointer, Best{message->order, entity, hit});
  }
  HoverMap next;
  // Indexing creates an empty entry, so a pointer that hit nothing is still in the map and hovers
  // nothing.
  pointers.for_each([&](const PointerId& id) { next.pointers[id]; });
  for (const auto& [id, pick] : best) next.pointers[id] = {{pick.entity, pick.hit}};
  hover->pointers = std::move(next.pointers);
}

void update_interactions(app::Res<HoverMap> hover, ecs::Query<std::tuple<PointerId, PointerPress>> pointers,
                         ecs::Query<std::tuple<ecs::Entity, ecs::Mut<PickingInteraction>>> states,
                         ecs::Query<ecs::Entity> alive, ecs::Commands commands) {
  std::map<PointerId, bool> pressing;
  pointers.for_each([&](const PointerId& id, const PointerPress& press) { pressing[id] = press.is_any_pressed(); });
  std::map<ecs::Entity, PickingInteraction> wanted;
  for (const auto& [id, entities] : hover->pointers) {
    const PickingInteraction state = pressing[id] ? PickingInteraction::Pressed : PickingInteraction::Hovered;
    // When several pointers hover one entity the larger state is kept, so one pressing pointer is
    // enough to make it Pressed.
    for (const auto& [entity, hit] : entities) wanted[entity] = std::max(wanted[entity], state);
  }
  states.for_each([&](ecs::Entity entity, ecs::Mut<PickingInteraction> state) {
    auto found = wanted.find(entity);
    state.set_if_neq(found == wanted.end() ? PickingInteraction::None : found->second);
    // Entities handled here are removed; what remains in wanted has no PickingInteraction yet and
    // gets one inserted below.
    if (found != wanted.end()) wanted.erase(found);
  });
  for (const auto& [entity, state] : wanted)
    if (alive.contains(entity)) commands.entity(entity).insert(state);
}

}  // namespace app_framework::picking
