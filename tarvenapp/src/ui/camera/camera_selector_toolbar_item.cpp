/*
 * Draws the toolbar button that names a viewport's current camera and the menu that changes it.
 * The menu lists window and image cameras in separate sections, and each row can either bind its
 * camera to this viewport or ask for a new viewport showing it. Rows only record the click in two
 * optionals; draw acts on them once the popup is finished. A window camera belongs to one viewport
 * at a time, which decides the rows that are greyed out.
 */
#include "tarvenapp/ui/camera/camera_selector_toolbar_item.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app_framework/ecs/messages.hpp"
#include "app_framework/window/update_mode.hpp"
#include "tarven_log/log.hpp"
#include "tarvenapp/ui/camera/toolbar_button.hpp"
#include "velkora_editor/editor/viewer_commands.hpp"
#include "velkora_editor/style/glyph_text.hpp"
#include "velkora_editor/viewport/viewport.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"

namespace tarvenapp::ui::camera {

namespace ecs = app_framework::ecs;
using velkora_editor::viewport::ViewportCameraBinding;

namespace {

/// The rows of the options that render into the window (`images` false) or into images,
/// under their heading; nothing when there are none.
void draw_section(const std::vector<CameraOption>& options, bool images, const char* heading, ecs::Entity viewport,
                  std::optional<ecs::Entity> bound, std::optional<CameraChoice>& selection,
                  std::optional<ecs::Entity>& new_viewport) {
  const auto in_section = [&](const CameraOption& option) { return option.is_image_output == images; };
  if (std::ranges::none_of(options, in_section)) return;
  ImGui::Separator();
  ImGui::TextDisabled("%s", heading);
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (!in_section(options[i])) continue;
    // Rows can share a label and their arrow buttons all do, so the index keeps their ImGui ids
    // apart. It counts through the full list, so a window row and an image row never get the same
    // id.
    ImGui::PushID(static_cast<int>(i));
    draw_camera_option(options[i], viewport, bound, selection, new_viewport);
    ImGui::PopID();
  }
}

/// Asks the editor for a viewport showing `camera` beside the view `anchor`.
void show_in_new_viewport(ecs::World& world, velkora_editor::view::ViewId anchor, ecs::Entity camera) {
  auto* commands = world.contains_resource<velkora_editor::editor::ViewerCommands>()
                       ? &world.resource<velkora_editor::editor::ViewerCommands>()
                       : nullptr;
  // A missing command resource and a refused request both end in the warning below.
  const bool queued =
      commands != nullptr &&
      commands->show_at(velkora_editor::viewport::camera(velkora_editor::viewport::Viewport::builder(), camera).into_layout(),
                        {velkora_editor::workspace::DockTarget::SiblingOf{anchor}});
  if (!queued) {
    TARVEN_LOG_WARN("tarvenapp::ui::camera", "failed to show Camera {} in a new Viewport", ecs::to_string(camera));
    return;
  }
  // The frame drawn so far still lacks the new viewport: one more frame at once.
  using Redraws = ecs::Messages<app_framework::window::RequestRedraw>;
  if (world.contains_resource<Redraws>()) world.resource<Redraws>().write({});
}

}  // namespace

void draw_camera_option(const CameraOption& option, ecs::Entity viewport, std::optional<ecs::Entity> bound,
                        std::optional<CameraChoice>& selection, std::optional<ecs::Entity>& new_viewport) {
  // An unowned camera, or one this viewport already owns, may be selected. If viewport A owns
  // camera C, A can select C, B cannot, and neither can open C in a new viewport.
  const bool can_select = !option.owner || *option.owner == viewport;
  const bool is_free = option.is_image_output || !option.owner;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float square = ImGui::GetFrameHeight();
  // Leaves room for the square arrow button on the same line: 200 available, a square of 20 and a
  // spacing of 8 give a label of 172. In a very narrow menu the label stays at least one square
  // wide.
  const float label_width = std::max(ImGui::GetContentRegionAvail().x - square - style.ItemSpacing.x, square);

  ImGui::BeginDisabled(!can_select);
  const std::string label = velkora_editor::style::glyph_text(option.label);
  if (ImGui::Selectable(label.c_str(), option.camera == bound, 0, ImVec2(label_width, square)))
    selection = CameraChoice{option.camera};
  ImGui::EndDisabled();
  // The hint looks at the last item drawn, so it has to come before the arrow button.
  if (!can_select) item_hint("Already bound to another Viewport");

  ImGui::SameLine();
  ImGui::BeginDisabled(!is_free);
  if (ImGui::Button("↗", ImVec2(square, square))) {
    new_viewport = option.camera;
    // A Selectable closes its popup when clicked, but a Button does not, so the menu is closed by
    // hand.
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndDisabled();
  item_hint(is_free ? "Show in New Viewport" : "Already bound to a Viewport");
}

bool CameraSelectorToolbarItem::is_applicable(ecs::Entity viewport, std::optional<ecs::Entity>,
                                              const ecs::World& world) const {
  return world.is_alive(viewport) && world.has<ViewportCameraBinding>(viewport);
}

void CameraSelectorToolbarItem::draw(velkora_editor::view::ViewId anchor, ecs::Entity viewport,
                                     ecs::World& world) const {
  const auto* binding = world.get<ViewportCameraBinding>(viewport);
  const std::optional<ecs::Entity> bound = binding ? binding->current_camera() : std::nullopt;
  const std::vector<CameraOption> options = camera_options(world);
  const std::string shown = displayed_camera_label(options, bound);

  const bool clicked = toolbar_button(fmt::format("📷  {}", shown), width());
  // The button must still be the last item here and in begin_toolbar_menu, which places the menu
  // under its rectangle.
  item_hint(fmt::format("Camera: {}", shown));
  std::optional<CameraChoice> selection;
  std::optional<ecs::Entity> new_viewport;
  if (begin_toolbar_menu("camera_menu", clicked)) {
    // The outer optional says whether a row was clicked, the inner one which camera; "No Camera"
    // is a choice holding nullopt.
    if (ImGui::Selectable("No Camera", !bound)) selection = CameraChoice{std::nullopt};
    draw_section(options, false, "Window Outputs", viewport, bound, selection, new_viewport);
    draw_section(options, true, "Image Outputs", viewport, bound, selection, new_viewport);
    ImGui::EndPopup();
  }

  if (new_viewport) show_in_new_viewport(world, anchor, *new_viewport);
  // Picking the camera already shown leaves the binding untouched, as does "No Camera" on an
  // unbound viewport.
  if (!selection || selection->camera == bound) return;
  if (!selection->camera) {
    if (auto current = world.get_mut<ViewportCameraBinding>(viewport)) current->get_mut() = ViewportCameraBinding{};
  } else {
    // A Direct binding names the entity itself, so resolve_binding_target returns nothing for it
    // and leaves the user's choice in place.
    world.insert(viewport, ViewportCameraBinding{ViewportCameraBinding::Direct{*selection->camera}});
  }
}

}  // namespace tarvenapp::ui::camera
