/*
 * Brings the editor's look into the app: clear colour, fonts and ImGui style. Building the plugin
 * stores the style as a resource and registers two systems that read it back later, because both
 * need the primary GUI context, which does not exist yet. Fonts go in ahead of the GUI passes, and
 * the style is applied once inside the primary pass.
 */
#include "velkora_editor/style/editor_style_plugin.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <cmath>

#include "app_framework/app/app.hpp"
#include "app_framework/app/conditions.hpp"
#include "app_framework/ecs/named_resource.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "tarven_log/log.hpp"
#include "velkora_editor/style/editor_fonts.hpp"
#include "velkora_editor/style/imgui_style.hpp"

namespace velkora_editor::style {

namespace ecs = app_framework::ecs;
namespace gui = app_framework::gui;

namespace {

/// The primary context's entity; faults unless there is exactly one.
ecs::Entity primary_context(ecs::World& world) {
  const std::vector<ecs::Entity> primary =
      ecs::query<ecs::Entity, ecs::With<gui::GuiContext>, ecs::With<gui::PrimaryGuiContext>>(world).entities();
  if (primary.size() != 1)
    tarven_utils::fault(
        fmt::format("the primary GUI context should exist while its pass is running (found {})", primary.size()));
  return primary.front();
}

/// The editor's fonts into the primary context's atlas, once, as soon as that context
/// exists; whether that happened.
bool install_fonts(ecs::World& world) {
  const std::vector<ecs::Entity> primary =
      ecs::query<ecs::Entity, ecs::With<gui::GuiContext>, ecs::With<gui::PrimaryGuiContext>>(world).entities();
  // No context yet is an expected state here, unlike in primary_context: false lets the system try
  // again on its next run.
  if (primary.size() != 1) return false;
  const gui::GuiContext& context = *world.get<gui::GuiContext>(primary.front());
  // ImGui::GetIO works on the current context, so the guard lives just as long as this lambda and
  // is gone before the world is changed.
  auto fonts = [&] {
    const gui::CurrentGuiContext current(context.get());
    return install_editor_fonts(*ImGui::GetIO().Fonts, ecs::named_resource<EditorStyle>(world));
  }();
  if (fonts)
    world.insert_resource(*fonts);
  else
    TARVEN_LOG_ERROR("velkora_editor::log", "the editor's fonts could not be installed: {}", fonts.error().message());
  // True after a failure as well, so the error is logged once and not on every update.
  return true;
}

// The sRGB transfer curve, linear near black: 0.04 gives about 0.0031, and 0.5 gives about 0.214.
double srgb_to_linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

app_framework::render::LinearRgba linear_clear_color(const EditorStyle& style) {
  // Alpha is passed on unconverted, since the sRGB curve applies to colour channels only.
  const auto& [r, g, b, a] = style.clear_color;
  return {static_cast<float>(srgb_to_linear(r)), static_cast<float>(srgb_to_linear(g)),
          static_cast<float>(srgb_to_linear(b)), a};
}

void apply_default_style(ecs::World& world) {
  const ecs::Entity primary = primary_context(world);
  const EditorStyle& style = ecs::named_resource<EditorStyle>(world);
  // Must come before GetStyle, which returns the style of the current context.
  const gui::CurrentGuiContext current(world.get<gui::GuiContext>(primary)->get());
  ImGui::GetStyle() = editor_imgui_style(style);
}

void EditorStylePlugin::build(app_framework::app::App& app) {
  app.insert_resource(app_framework::render::ClearColor{linear_clear_color(style)});
  app.insert_resource(style);
  // The shared flag survives copies of the lambda. The order matters: the context must exist
  // first, and ImGui does not allow its atlas to change between NewFrame and Render.
  app.add_systems(app_framework::app::PostUpdate,
                  app_framework::app::system("install_editor_fonts",
                                             [installed = std::make_shared<bool>(false)](ecs::World& world) {
                                               if (!*installed) *installed = install_fonts(world);
                                             })
                      .after("create_primary_gui_context")
                      .before(gui::GuiPassSet));
  // Running once leaves later changes to the ImGui style in place.
  app.add_systems(gui::GuiPrimaryContextPass, app_framework::app::system("apply_default_style", apply_default_style)
                                                  .run_if(app_framework::app::run_once())
                                                  .before("main_gui"));
}

}  // namespace velkora_editor::style
