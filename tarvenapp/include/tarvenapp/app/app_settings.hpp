#pragma once

// What a caller of `TarvenApp::run` may choose: the start scene, logging, the window and
// which optional plug-ins join.

#include <cstdint>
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
};

}  // namespace tarvenapp::app
