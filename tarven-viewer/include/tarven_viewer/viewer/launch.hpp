#pragma once

// The viewer's entry: the shell's settings for it, and the run on the calling thread.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "tarvenapp/app/app_settings.hpp"
#include "tarven_viewer/viewer/sync_data.hpp"
#include "tarvensim_core/model/model.hpp"
#include "velkora_editor/workspace/viewer_layout.hpp"

namespace tarven_viewer::viewer {

struct ViewerLaunchArgs {
  std::optional<sync_data::ManagedViewerSyncData> sync_data;
  /// None: the interactive viewer's layout.
  std::optional<velkora_editor::workspace::ViewerLayout> layout;
  std::optional<tarvensim_core::model::Model> model;
  /// Start with the simulation running.
  bool play = false;
  /// For a caller that owns the interrupt signal: the viewer closes once this says true
  /// (see `tarvenapp::app::AppSettings::interrupted`).
  std::function<bool()> interrupted;
};

/// The application could not run; `text` says why.
struct ViewerLaunchFailure {
  std::string text;
  const std::string& message() const { return text; }
};

/// The shell's defaults with `layout` (its own flag) and the viewer's switches: the
/// simulation running with `play`, the HUD's frame counter, body dragging and the panic
/// analyser on, selection off.
tarvenapp::app::AppSettings viewer_settings(velkora_editor::workspace::ViewerLayout layout, bool play);

/// Runs the viewer on the calling thread until its window closes. A fault that ends the
/// application (no window system, say) is the failure, with the fault's text.
std::expected<void, ViewerLaunchFailure> launch(ViewerLaunchArgs args);

}  // namespace tarven_viewer::viewer
