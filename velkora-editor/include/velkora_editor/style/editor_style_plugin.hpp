#pragma once

// Inserts the EditorStyle resource and the renderer's clear colour, installs the
// editor's fonts in PostUpdate once the primary GUI context exists (before the GUI
// passes, outside any ImGui frame), and maps the style onto ImGui once, in the first
// primary-context pass (apply_default_style).

#include "app_framework/app/plugin.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/render/camera.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/style/editor_style.hpp"

namespace velkora_editor::style {

class EditorStylePlugin final : public app_framework::app::Plugin {
 public:
  EditorStyle style;

  void build(app_framework::app::App& app) override;
};

/// The primary context's ImGui style becomes the editor's; faults when there is not
/// exactly one primary GUI context or no EditorStyle.
void apply_default_style(app_framework::ecs::World& world);

/// sRGB 10/255 and the other channels of `clear_color` as the renderer's linear colour.
app_framework::render::LinearRgba linear_clear_color(const EditorStyle& style);

}  // namespace velkora_editor::style

TARVEN_TYPE_NAME(velkora_editor::style::EditorStylePlugin, "velkora_editor::style::EditorStylePlugin");
