/*
 * Turns pointer input into selection changes in three steps: store the Shift state per pointer,
 * write select and deselect messages, then apply them to the flags. The middle step changes no
 * flag; it judges all input against the selection as it stood when the step began. A plain press
 * on B while A is selected deselects A, and the click that follows selects B. With Shift the press
 * sends nothing, so A stays selected, and a second click on B deselects it.
 */
#include "selection_systems.hpp"

#include <algorithm>
#include <map>
#include <vector>

namespace render_toolkit::scene_selection {

using af::ecs::Entity;
using af::picking::Click;
using af::picking::Pointer;
using af::picking::PointerButton;
using af::picking::PointerId;
using af::picking::PointerLocation;
using af::picking::Press;

namespace {

/// What the frame's selection messages are judged against: the selection before them and
/// each pointer's multi-selection.
struct SelectionFrame {
  // Filled once before any message is written, so the order of presses and clicks within a frame
  // does not alter what counts as selected.
  std::vector<Entity> selected;
  std::map<PointerId, bool> multiselect;
  /// The first pointer the pointer query yields, for the empty click.
  std::optional<std::pair<PointerId, PointerLocation>> first_pointer;

  // A pointer missing from the map counts as single selection.
  bool multiselect_of(const PointerId& id) const {
    const auto found = multiselect.find(id);
    return found != multiselect.end() && found->second;
  }
  bool any_multiselect() const {
    return std::ranges::any_of(multiselect, [](const auto& entry) { return entry.second; });
  }
};

}  // namespace

// Assigns the state on every run, so releasing Shift ends multi-selection without a separate
// release event.
void multiselect_events(af::app::Res<af::input::ButtonInput<af::input::KeyCode>> keys,
                        af::ecs::Query<af::ecs::Mut<PointerMultiselect>> pointers) {
  const bool shift = keys->pressed(af::input::KeyCode::ShiftLeft) || keys->pressed(af::input::KeyCode::ShiftRight);
  pointers.for_each([&](af::ecs::Mut<PointerMultiselect> multiselect) { multiselect->is_multiselect = shift; });
}

void send_selection_events(
    af::app::Res<SceneSelectionPluginSettings> settings, std::optional<af::app::Res<af::gui::GuiWantsInput>> gui_wants,
    af::ecs::Query<Entity, af::ecs::With<af::gui::PrimaryGuiContext>> primary_gui,
    af::app::Res<af::input::ButtonInput<af::input::MouseButton>> mouse,
    af::app::MessageReader<Pointer<Press>> presses, af::app::MessageReader<Pointer<Click>> clicks,
    af::ecs::Query<std::tuple<PointerId, PointerLocation, af::ecs::Maybe<PointerMultiselect>>> pointers,
    af::ecs::Query<std::tuple<Entity, ScenePickSelection>> selectables,
    af::ecs::Query<Entity, af::ecs::With<NoDeselect>> no_deselect, af::app::MessageWriter<Pointer<Select>> selections,
    af::app::MessageWriter<Pointer<Deselect>> deselections) {
  // Read every frame, so that what the GUI took is not acted on once it lets go.
  const std::vector<const Pointer<Press>*> frame_presses = presses.read();
  const std::vector<const Pointer<Click>*> frame_clicks = clicks.read();
  // The GUI blocks selection only when its resource exists, it wants the pointer and a primary
  // context is present. Returning here leaves the selection untouched.
  if (gui_wants && (*gui_wants)->wants_pointer && primary_gui.count() > 0) return;

  SelectionFrame frame;
  for (const auto& [entity, selection] : selectables.items())
    if (selection.selected) frame.selected.push_back(entity);
  for (const auto& [id, location, multiselect] : pointers.items()) {
    // The component is optional in the query, so a pointer without it is still listed, as not
    // multi-selecting.
    frame.multiselect[id] = multiselect && multiselect->is_multiselect;
    if (!frame.first_pointer) frame.first_pointer.emplace(id, location);
  }

  // A primary press deselects all but its target, unless the target keeps the selection
  // or the pointer adds to it.
  bool primary_press = false;
  // Presses with other buttons are skipped before the flag is set, so they do not hold back the
  // empty click below. A primary press sets it even when its target keeps the selection.
  for (const Pointer<Press>* press : frame_presses) {
    if (press->event.button != PointerButton::Primary) continue;
    primary_press = true;
    if (no_deselect.contains(press->target) || frame.multiselect_of(press->pointer_id)) continue;
    for (Entity entity : frame.selected)
      if (entity != press->target)
        deselections.write({entity, press->pointer_id, press->pointer_location, press->hit, Deselect{}});
  }

  // A left click into empty space clears the selection.
  if (settings->deselect_on_empty_click && mouse->just_pressed(af::input::MouseButton::Left) && !primary_press &&
      !frame.any_multiselect() && frame.first_pointer && frame.first_pointer->second.location) {
    // The condition above has checked both optionals, so the dereferences hold. Nothing was hit,
    // hence the default hit data.
    const auto& [id, location] = *frame.first_pointer;
    for (Entity entity : frame.selected) deselections.write({entity, id, *location.location, {}, Deselect{}});
  }

  // A primary click selects its target; with multi-selection it toggles it.
  for (const Pointer<Click>* click : frame_clicks) {
    if (click->event.button != PointerButton::Primary) continue;
    // Targets without a selection component are ignored.
    const auto target = selectables.get(click->target);
    if (!target) continue;
    const bool is_selected = std::get<1>(*target).selected;
    // A plain click on an entity already selected matches neither branch and writes nothing; the
    // press before it has already deselected the others.
    if (!is_selected)
      selections.write({click->target, click->pointer_id, click->pointer_location, click->hit, Select{}});
    else if (frame.multiselect_of(click->pointer_id))
      deselections.write({click->target, click->pointer_id, click->pointer_location, click->hit, Deselect{}});
  }
}

// Selects are applied before deselects, so an entity that gets both in one frame ends up
// deselected.
void update_state_from_events(af::app::MessageReader<Pointer<Select>> selections,
                              af::app::MessageReader<Pointer<Deselect>> deselections,
                              af::ecs::Query<af::ecs::Mut<ScenePickSelection>> states) {
  const auto set = [&](Entity target, bool is_selected) {
    // Targets without the component, such as entities despawned since, are skipped. Writing only
    // on a difference keeps a repeated message from marking the state as changed.
    if (auto state = states.get(target)) std::get<0>(*state).set_if_neq({is_selected});
  };
  for (const Pointer<Select>* select : selections.read()) set(select->target, true);
  for (const Pointer<Deselect>* deselect : deselections.read()) set(deselect->target, false);
}

}  // namespace render_toolkit::scene_selection
