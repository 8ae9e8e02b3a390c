#pragma once

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::gui {

/// A windowed service's editor panels of its own: the compact gizmo panel.
class RenderGuiPlugin final : public app_framework::app::Plugin {
public:
  /// Registers `MiniGizmosInspector` as an editor view.
  void build(app_framework::app::App& app) override;
};

}  // namespace tarven_render::gui

TARVEN_TYPE_NAME(tarven_render::gui::RenderGuiPlugin, "tarven_render::gui::RenderGuiPlugin");
