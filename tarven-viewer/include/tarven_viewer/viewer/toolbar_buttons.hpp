#pragma once

// The viewer's help button in the editor toolbar: "❓" opens the web viewer guide.

#include <string_view>

#include "tarven_utils/type_name.hpp"
#include "velkora_editor/toolbar/toolbar.hpp"

namespace tarven_viewer::viewer {

class ViewerToolbarButtons final : public velkora_editor::toolbar::EditorToolbarItem {
 public:
  std::string_view id() const override { return "viewer_help"; }
  std::string_view group() const override { return "help"; }
  /// The button, with the hover text "Open guide"; a click opens the guide page, and a
  /// failure to open it is logged as a warning.
  void draw(app_framework::ecs::World& world) const override;
};

}  // namespace tarven_viewer::viewer

TARVEN_TYPE_NAME(tarven_viewer::viewer::ViewerToolbarButtons, "tarven_viewer::viewer::ViewerToolbarButtons");
