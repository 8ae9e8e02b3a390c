#pragma once

// What a caller of `TarvenApp::run` may choose: the start scene, logging, the window and
// which optional plug-ins join.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "tarven_log/level.hpp"
#include "tarvensim_core/model/model.hpp"
#include "velkora_editor/workspace/viewer_layout.hpp"

namespace tarvenapp::app {

/// No start scene.
struct Empty {};
/// A scene file to open at start-up.
struct File {
  std::string path;
};
/// An already compiled model to show at start-up.
struct Model {
  tarvensim_core::model::Model model;
};

/// The start scene (resource); the start-up system `setup` takes it out once.
struct SetupScene {
  std::variant<Empty, File, Model> scene = Empty{};
  /// Spawn the dedicated GUI camera at start-up.
  bool gui_camera = true;
};

/// `AppSettings{}` is the default: no start scene with the GUI camera on, info logging,
/// the product title, vsync, selection and the editor toolbar on, everything else off.
struct AppSettings {
  SetupScene setup_scene;
  tarven_log::Level log_level = tarven_log::Level::Info;
  std::string title = "Tarven Sim 0.10.0";
  /// Headless only: updates per second of the run loop (at least 1); none waits 10 µs.
  std::optional<std::uint32_t> fps;
  std::optional<std::pair<velkora_editor::workspace::ViewerLayout, velkora_editor::workspace::ViewerLayoutOptions>>
      layout;
  bool editor_toolbar = true;
  bool force_play = false;
  bool play = false;
  bool run_on_any_thread = false;
  bool disable_native_drop = false;
  bool editor_debug = false;
  bool hud = false;
  bool phys_drag = false;
  bool panic_analyzer = false;
  bool selection = true;
  bool perfvis = false;
  bool headless = false;
  bool vsync = true;
  bool buffer_export = false;
  bool batch_render = false;
  /// Ctrl-C in a terminal ends the app (its own SIGINT handler). Off where the signal
  /// belongs to the program that embeds the app: a render service, an interpreter.
  bool terminal_ctrl_c = true;
  /// Set by a program that owns the interrupt signal (an interpreter): the app ends with
  /// code 130 once this says true (asked every frame, and while the window loop waits).
  std::function<bool()> interrupted;
};

}  // namespace tarvenapp::app
