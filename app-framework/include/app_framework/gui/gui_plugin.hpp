#pragma once

// The GUI bridge's plug-in: in PostUpdate each camera with a GuiContext gets a GUI pass
// (the primary one runs the GuiPrimaryContextPass schedule, where systems call ImGui),
// and GuiWantsInput tells the rest of the app what the GUI took. With
// `auto_create_primary_context` the first camera gets the primary context; a camera that
// UI nodes name (UiTargetCamera) gets a context of its own, which draws them.
//
//   app.add_systems(GuiPrimaryContextPass, system("panel", [] {
//     ImGui::Begin("Panel");
//     ImGui::End();
//   }));

#include <string_view>

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::gui {

inline constexpr std::string_view GuiPrimaryContextPass = "GuiPrimaryContextPass";
/// The PostUpdate set of the GUI passes.
inline constexpr const char* GuiPassSet = "GuiPass";

/// What the GUI took in its last pass.
struct GuiWantsInput {
  /// The pointer is over a GUI window or drags one of its items.
  bool wants_pointer = false;
  /// A text field or the keyboard navigation has the keyboard.
  bool wants_keyboard = false;
  /// An item is being used (held) with the pointer.
  bool uses_pointer = false;
  /// The pointer is over any GUI window.
  bool pointer_over_area = false;

  bool wants_any_input() const { return wants_pointer || wants_keyboard; }
};

class GuiPlugin final : public app::Plugin {
public:
  bool auto_create_primary_context = true;

  void build(app::App& app) override;
  /// With a render device: the draw lists are drawn by the cameras (gui_render).
  void finish(app::App& app) override;
};

}  // namespace app_framework::gui

TARVEN_TYPE_NAME(app_framework::gui::GuiPlugin, "app_framework::gui::GuiPlugin");
