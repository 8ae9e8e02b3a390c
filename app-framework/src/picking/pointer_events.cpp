/*
 * Compares this frame's hover map with the previous one to send Out and Over, then replays the
 * button messages to send Press, Release and Click. PointerEventState carries the reader position,
 * last known locations and pressed entities across frames. It must run after update_hover, since
 * both maps have to be current.
 */
#include <map>
#include <set>
#include <utility>

#include "app_framework/ecs/observers.hpp"
#include "app_framework/picking/events.hpp"
#include "picking_state.hpp"
#include "picking_systems.hpp"

namespace app_framework::picking {

namespace {

// Delivers one event both ways: as a buffered message for readers and as a trigger for observers
// on the target. Liveness is checked per call because an observer of an earlier event may have
// despawned the target.
template <class E>
void send(ecs::World& world, ecs::Entity target, const PointerId& pointer, const Location& location,
          const HitData& hit, E event) {
  if (!world.is_alive(target)) return;
  const Pointer<E> message{target, pointer, location, hit, std::move(event)};
  world.resource<ecs::Messages<Pointer<E>>>().write(message);
  ecs::trigger_targets(world, message, target);
}

const std::map<ecs::Entity, HitData>& hovered_by(const HoverMap& map, const PointerId& pointer) {
  // Static, so the reference returned for an unknown pointer stays valid.
  static const std::map<ecs::Entity, HitData> kNothing;
  auto found = map.pointers.find(pointer);
  return found == map.pointers.end() ? kNothing : found->second;
}

}  // namespace

void pointer_events(ecs::World& world) {
  PointerEventState& state = world.resource<PointerEventState>();
  // Pointers without a location keep their old entry, so leaving a window can still send Out with
  // the last place seen.
  for (const auto& [id, location] : ecs::query<std::tuple<PointerId, PointerLocation>>(world).items())
    if (location.location) state.last_location[id] = *location.location;
  // Copies: observers may change the maps while the events go out.
  const HoverMap now = world.resource<HoverMap>();
  const HoverMap before = world.resource<PreviousHoverMap>().map;

  // The union of both maps, so a pointer missing from the new one still sends Out for what it
  // hovered before.
  std::set<PointerId> pointers;
  for (const auto& [id, entities] : now.pointers) pointers.insert(id);
  for (const auto& [id, entities] : before.pointers) pointers.insert(id);
  for (const PointerId& id : pointers) {
    auto location = state.last_location.find(id);
    if (location == state.last_location.end()) continue;
    const auto& current = hovered_by(now, id);
    const auto& previous = hovered_by(before, id);
    // Leaving comes before entering: moving from A to B sends Out to A with its old hit, then Over
    // to B with its new one.
    for (const auto& [entity, hit] : previous)
      if (!current.contains(entity)) send(world, entity, id, location->second, hit, Out{});
    for (const auto& [entity, hit] : current)
      if (!previous.contains(entity)) send(world, entity, id, location->second, hit, Over{});
  }

  // Copied out first, because send writes messages and runs observers while the loop below is
  // working.
  std::vector<PointerInput> inputs;
  for (const PointerInput* input : world.resource<ecs::Messages<PointerInput>>().read(state.input_cursor))
    inputs.push_back(*input);
  for (const PointerInput& input : inputs) {
    auto location = state.last_location.find(input.pointer);
    const auto key = std::make_pair(input.pointer, input.button);
    if (input.action == PointerInput::Action::Press) {
      std::set<ecs::Entity>& pressed_on = state.pressed_on[key];
      // A new press replaces whatever an earlier one left behind, even when no location is known
      // and nothing is sent.
      pressed_on.clear();
      if (location == state.last_location.end()) continue;
      for (const auto& [entity, hit] : hovered_by(now, input.pointer)) {
        pressed_on.insert(entity);
        send(world, entity, input.pointer, location->second, hit, Press{input.button});
      }
      continue;
    }
    // Taken out of the state before sending, so one press can serve at most one release.
    const std::set<ecs::Entity> pressed_on = std::move(state.pressed_on[key]);
    state.pressed_on.erase(key);
    if (location == state.last_location.end()) continue;
    // Release goes to what is hovered now, Click just to entities also hovered at the press. Press
    // on A and release on B gives B a Release and no Click.
    for (const auto& [entity, hit] : hovered_by(now, input.pointer)) {
      send(world, entity, input.pointer, location->second, hit, Release{input.button});
      if (pressed_on.contains(entity)) send(world, entity, input.pointer, location->second, hit,
                                          Click{input.button});
    }
  }
}

}  // namespace app_framework::picking
