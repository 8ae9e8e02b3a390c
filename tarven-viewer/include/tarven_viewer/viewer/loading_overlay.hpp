#pragma once

// The overlay shown while the viewer's scene loads: it covers the window with a spinner
// and a line of text. A model waits one frame before its spawn is queued, so that the
// overlay is on screen before the load starts.

#include <optional>

#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/window/update_mode.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvenapp/io/vsd/vsd_loading_task.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarven_viewer::viewer {

/// The overlay's state (resource).
struct ViewerLoadingOverlay {
  /// The model waiting to be spawned.
  std::optional<tarvensim_core::model::Model> pending_model;
  /// While set, the pending model waits one more frame.
  bool skip_frame = false;
  /// The overlay is drawn while set.
  bool overlay_shown = false;
};

/// Every frame: a set `skip_frame` is cleared and nothing else happens (but a redraw
/// request while a model waits: a reactive window would otherwise hold the next frame,
/// and with it the load, until the user moves); otherwise a pending model is taken and
/// its `SpawnSceneFromModel` queued.
void queue_pending_initial_scene(app_framework::app::ResMut<ViewerLoadingOverlay> overlay,
                                 app_framework::ecs::Commands commands,
                                 app_framework::app::MessageWriter<app_framework::window::RequestRedraw> redraw);

/// Every frame in the primary GUI context: the overlay over the whole screen while
/// `overlay_shown` is set or the shell reports a scene load in progress.
void draw_loading_overlay(app_framework::app::Res<ViewerLoadingOverlay> overlay,
                          std::optional<app_framework::app::Res<tarvenapp::io::vsd::SceneLoadingState>> loading);

/// The overlay's content, centred in the current window: a spinner 28 points high, 10
/// points of space, "Loading scene", 4 points, then the line about switching scenes.
void draw_loading_overlay_content();

}  // namespace tarven_viewer::viewer

TARVEN_TYPE_NAME(tarven_viewer::viewer::ViewerLoadingOverlay, "tarven_viewer::viewer::ViewerLoadingOverlay");
