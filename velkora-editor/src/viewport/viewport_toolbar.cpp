/*
 * Keeps the registered toolbar items and draws those that apply to a viewport. For each draw, the
 * items are filtered against the viewport and its camera, their widths are turned into slots, and
 * each item is then drawn in its own child window. A separate menu entry flips a viewport's
 * toolbar visibility.
 */
#include "velkora_editor/viewport/viewport_toolbar.hpp"

#include <imgui.h>

#include <algorithm>

#include "app_framework/tiles/tab_button.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"
#include "velkora_editor/viewport/viewport_rects.hpp"

namespace velkora_editor::viewport {

namespace ecs = app_framework::ecs;
namespace tiles = app_framework::tiles;

std::expected<void, ViewportToolbarRegistrationError> ViewportToolbarRegistry::push(
    std::shared_ptr<const ViewportToolbarItem> item) {
  // This view refers to the item's own id, so it is used only before the item is moved; the error
  // takes a copy because it outlives the item.
  const std::string_view id = item->id();
  if (std::ranges::any_of(items_, [&](const auto& each) { return each->id() == id; }))
    return std::unexpected(ViewportToolbarRegistrationError{std::string(id)});
  // Registration order is also the order in which the items stand from left to right.
  items_.push_back(std::move(item));
  return {};
}

ViewportToolbarRow ViewportToolbarRegistry::row(ecs::Entity viewport, const ecs::World& world,
                                                tiles::Vec2 origin) const {
  // Stays empty for a dead viewport, one without a binding, or one whose binding yields no entity;
  // items still get to decide whether they apply.
  std::optional<ecs::Entity> camera;
  if (world.is_alive(viewport))
    if (const auto* binding = world.get<ViewportCameraBinding>(viewport)) camera = binding->current_camera();
  ViewportToolbarRow row;
  std::vector<float> widths;
  for (const auto& item : items_)
    if (item->is_applicable(viewport, camera, world)) {
      // The row borrows raw pointers, so it must not outlive the registry's hold on the items.
      // Pushing item and width together keeps both lists, and thus the slots, in step by index.
      row.items.push_back(item.get());
      widths.push_back(item->width());
    }
  row.slots = toolbar_item_slots(origin, widths);
  return row;
}

void ViewportToolbarRegistry::draw(view::ViewId view, ecs::Entity viewport, ecs::World& world) const {
  // The row is fixed before any item draws, so changes an item makes to the world do not alter
  // which items this pass shows.
  const ViewportToolbarRow shown = row(viewport, world, tiles::from_imgui(ImGui::GetCursorScreenPos()));
  const std::vector<tiles::Rect>& slots = shown.slots;
  for (std::size_t i = 0; i < shown.items.size(); ++i) {
    const std::string_view id = shown.items[i]->id();
    ImGui::SetCursorScreenPos(tiles::to_imgui(slots[i].min));
    ImGui::PushID("viewport_toolbar_item");
    // Both ends are passed because a string_view need not be null-terminated.
    ImGui::PushID(id.data(), id.data() + id.size());
    if (ImGui::BeginChild("item", ImVec2(slots[i].width(), slots[i].height()), false,
                          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar))
      shown.items[i]->draw(view, viewport, world);
    // ImGui requires EndChild even when BeginChild returned false.
    ImGui::EndChild();
    ImGui::PopID();
    ImGui::PopID();
  }
}

void toolbar_visibility_menu_entry(ecs::Entity viewport, bool visible, ecs::World& world) {
  ImGui::PushID("viewport_toolbar_visibility");
  // The viewport's index keeps entries for different viewports from sharing an ImGui id.
  ImGui::PushID(static_cast<int>(viewport.index));
  // Nothing is written if the viewport has died or lacks the component, so a click here never adds
  // a visibility setting where none existed.
  if (ImGui::Selectable(toolbar_visibility_label(visible), visible))
    if (world.is_alive(viewport) && world.has<ViewportToolbarVisibility>(viewport))
      world.insert(viewport, ViewportToolbarVisibility{!visible});
  ImGui::PopID();
  ImGui::PopID();
}

}  // namespace velkora_editor::viewport
