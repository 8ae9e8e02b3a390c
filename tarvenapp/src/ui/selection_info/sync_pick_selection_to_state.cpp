/*
 * Applies the pick messages to the selection list. A message's target is mapped to a geometry
 * index through its VisualEntityIndex, and targets without one are ignored.
 */
#include "tarvenapp/ui/selection_info/sync_pick_selection_to_state.hpp"

#include <vector>

namespace tarvenapp::ui::selection_info {

namespace {

namespace af = app_framework;
using render_toolkit::scene_selection::Deselect;
using render_toolkit::scene_selection::Select;
using render_toolkit::scene_selection::VisualEntityIndex;

}  // namespace

void sync_pick_selection_to_state(af::app::MessageReader<af::picking::Pointer<Select>> selects,
                                  af::app::MessageReader<af::picking::Pointer<Deselect>> deselects,
                                  af::ecs::Query<VisualEntityIndex> indices, af::app::ResMut<SelectionState> state) {
  // Deselects go first, so a pick that drops one mesh and selects another in the same run ends
  // with the new one selected.
  for (const af::picking::Pointer<Deselect>* deselect : deselects.read()) {
    const auto index = indices.get(deselect->target);
    if (!index) continue;
    const std::uint64_t geometry = std::get<0>(*index).geometry;
    std::erase_if(state->entries, [&](const SelectionEntry& entry) {
      // A link's index counts links, not geometries, so an equal number there means something else
      // and the entry stays.
      return entry.kind != SelectionEntry::Kind::Link && entry.index == geometry;
    });
  }
  for (const af::picking::Pointer<Select>* select : selects.read()) {
    const auto index = indices.get(select->target);
    if (!index) continue;
    // The whole list is replaced, links included; of several selects the last valid one remains.
    state->entries.assign(1, SelectionEntry::mesh(std::get<0>(*index).geometry, select->target));
  }
}

}  // namespace tarvenapp::ui::selection_info
