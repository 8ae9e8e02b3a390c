#pragma once

// An ImGui context, as a component of the camera whose target it draws into. Each
// frame the GUI pass feeds its io from the framework's input and window messages (never
// from GLFW callbacks, so tests inject the same messages), starts a frame, runs the
// context's pass schedule with the context current, and renders its draw lists for
// the renderer.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

#include "app_framework/asset/handle.hpp"
#include "app_framework/gui/gui_input_queue.hpp"
#include "app_framework/image/image.hpp"

struct ImGuiContext;
struct ImDrawData;

namespace app_framework::gui {

/// Makes an ImGui context current for the guard's lifetime, then restores the one that
/// was. ImGui keeps its current context in one process-wide pointer, so two apps drawing
/// on two threads would switch it under each other: every guard holds one process-wide
/// lock (recursive, as guards nest on one thread), and everything that touches a context
/// does so inside a guard.
class CurrentGuiContext {
public:
  explicit CurrentGuiContext(ImGuiContext* context);
  ~CurrentGuiContext();
  CurrentGuiContext(const CurrentGuiContext&) = delete;
  CurrentGuiContext& operator=(const CurrentGuiContext&) = delete;

private:
  std::unique_lock<std::recursive_mutex> lock_;
  ImGuiContext* previous_;
};

/// Marks the camera whose context the GuiPrimaryContextPass schedule draws into.
struct PrimaryGuiContext {};

class GuiContext {
public:
  /// A fresh ImGui context with the default font, built through FreeType.
  GuiContext();

  ImGuiContext* get() const { return context_.get(); }
  /// The draw lists of the last pass (null before the first).
  ImDrawData* draw_data() const;

  /// Where the feed left off in each message queue.
  struct Cursors {
    std::size_t cursor_moved = 0, cursor_left = 0, buttons = 0, wheel = 0, keys = 0, text = 0;
  } cursors;
  /// Input read from the messages and not yet handed to ImGui.
  GuiInputQueue input;
  /// The font atlas as an image asset, made when the app has images (ImGui's texture 0
  /// until then); made again whenever the atlas is rebuilt, by add_font_* or through
  /// ImGui's own font API.
  std::optional<asset::Handle<image::Image>> font_image;

private:
  std::shared_ptr<ImGuiContext> context_;
};

}  // namespace app_framework::gui
