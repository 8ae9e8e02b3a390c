/*
 * Offers a menu of render modes for the system camera, and applies a pick through the render
 * toolkit's switch command. The mode in use is read from the world's CameraRenderModeStatus
 * resource, not from the viewport, so every viewport's button shows the same mode. The table of
 * modes supplies the menu rows, the label and the values sent with the command.
 */
#include "tarvenapp/ui/camera/display_mode_toolbar_item.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <array>
#include <optional>
#include <string>

#include "app_framework/ecs/command_queue.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarvenapp/ui/camera/toolbar_button.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"

namespace tarvenapp::ui::camera {

namespace ecs = app_framework::ecs;
using render_toolkit::render_utils::CameraRenderModeStatus;

namespace {

// Fields are label, product, resolve. The two segmentation entries share product 1 and differ only
// in resolve, so both values are needed to tell them apart. The first entry doubles as the
// fallback when no status exists.
constexpr std::array<DisplayMode, 4> kDisplayModes{{
    {"Default", 0, true},
    {"Segmentation Colorful", 1, false},
    {"Segmentation", 1, true},
    {"Depth", 2, true},
}};

bool is_mode(const DisplayMode& mode, const CameraRenderModeStatus& status) {
  return mode.product == status.product && mode.resolve == status.resolve;
}

bool shows_system_camera(std::optional<ecs::Entity> camera, const ecs::World& world) {
  return camera && world.is_alive(*camera) && world.has<render_toolkit::spawn::camera::SystemCamera>(*camera);
}

}  // namespace

std::span<const DisplayMode> display_modes() { return kDisplayModes; }

std::string_view display_mode_label(const CameraRenderModeStatus& status) {
  for (const DisplayMode& mode : kDisplayModes)
    if (is_mode(mode, status)) return mode.label;
  // Reached when the status holds a pair that is not in the table, for example product 2 with
  // resolve false.
  return "Display Mode";
}

bool DisplayModeToolbarItem::is_applicable(ecs::Entity, std::optional<ecs::Entity> camera,
                                           const ecs::World& world) const {
  return shows_system_camera(camera, world);
}

void DisplayModeToolbarItem::draw(velkora_editor::view::ViewId, ecs::Entity viewport, ecs::World& world) const {
  const auto* binding = world.get<velkora_editor::viewport::ViewportCameraBinding>(viewport);
  const auto* status = world.get_resource<CameraRenderModeStatus>();
  // The binding is read again here because draw is not handed the camera that is_applicable
  // tested.
  const bool enabled = binding != nullptr && shows_system_camera(binding->current_camera(), world) && status != nullptr;
  const DisplayMode& fallback = kDisplayModes.front();
  // The status takes resolve before product, the reverse of the table's order. Without a status
  // the button reads "Display Mode: Default".
  const CameraRenderModeStatus current = status != nullptr ? *status : CameraRenderModeStatus{fallback.resolve, fallback.product};
  const std::string label = fmt::format("Display Mode: {}", display_mode_label(current));

  ImGui::BeginDisabled(!enabled);
  const bool clicked = toolbar_button(label, width());
  ImGui::EndDisabled();
  if (!enabled) {
    item_hint("Display Mode is available for the Free camera");
    // Leaving here keeps the menu from being drawn while the button is disabled.
    return;
  }
  item_hint(label);
  std::optional<CameraRenderModeStatus> chosen;
  if (begin_toolbar_menu("display_mode_menu", clicked)) {
    for (const DisplayMode& mode : kDisplayModes)
      if (ImGui::Selectable(mode.label, is_mode(mode, current))) chosen = CameraRenderModeStatus{mode.resolve, mode.product};
    ImGui::EndPopup();
  }
  // Choosing the mode already in use issues no command.
  if (!chosen || *chosen == current) return;
  // The switch is the render toolkit's command, applied here as a flushed queue would.
  using Switch = render_toolkit::render_utils::SwitchCameraRenderModeCmd;
  if (const ecs::CommandResult applied = Switch{chosen->resolve, chosen->product}.apply(world); !applied)
    world.report_error(tarven_utils::type_name<Switch>(), applied.error());
}

}  // namespace tarvenapp::ui::camera
