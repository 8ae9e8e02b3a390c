#pragma once

// The viewport: the view kind that shows a camera. Each frame its pane records where it
// lies (ViewportFrame), paints the camera's image when the camera renders into one, and
// shows the floating toolbar over its top. A camera rendering into the window is placed
// on the pane by the application from the frame; the pane leaves itself unpainted so
// that its picture shows through.

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/tiles/rect.hpp"
#include "velkora_editor/view/view.hpp"

namespace velkora_editor::viewport {

struct Viewport final : view::View {
  static constexpr const char* identity = "builtin::viewport";
  static constexpr const char* default_title = "Viewport";

  /// A fresh instance: unbound, its image fitted with its aspect kept, its toolbar shown.
  static view::ViewBuilder<Viewport> builder();

  /// Adds the "Viewport" Add Panel entry (many instances), registers the viewport's
  /// reflected components and makes the toolbar registry.
  void on_register(app_framework::app::App& app) const override;
  /// The body alone: no background, margin, scroll area or inspector controls.
  void draw_raw(view::ViewDrawContext& ctx) const override;
  /// Records the frame, presents the image, draws the toolbar, over the whole current
  /// ImGui window.
  void draw(view::ViewDrawContext& ctx) const override;
};

/// The declaration bound directly to `camera`.
view::ViewBuilder<Viewport> camera(view::ViewBuilder<Viewport> builder, app_framework::ecs::Entity camera);

/// Writes the entity's ViewportFrame for the pane `rect` in `window` when it differs,
/// keeping lock_aspect_ratio; nothing for an entity without ViewportState.
void record_frame(app_framework::ecs::World& world, app_framework::ecs::Entity entity,
                  app_framework::ecs::Entity window, const app_framework::tiles::Rect& rect);

}  // namespace velkora_editor::viewport
