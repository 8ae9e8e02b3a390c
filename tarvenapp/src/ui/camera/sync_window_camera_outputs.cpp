/*
 * Keeps each window camera tied to at most one viewport and writes the target, draw area and
 * active state that follow from that viewport. One run collects the changes, drops outdated
 * claims, lets changed viewports claim their cameras, and then rewrites the affected cameras. The
 * steps share one WindowCameraChanges, whose changed_cameras set grows along the way and is
 * consumed by the last step. Ownership is stored in WindowCamera's owner field.
 */
#include "tarvenapp/ui/camera/sync_window_camera_outputs.hpp"

#include <optional>
#include <variant>

#include "tarven_log/log.hpp"
#include "tarvenapp/visual/camera/render_target.hpp"
#include "velkora_editor/viewport/viewport_rects.hpp"

namespace tarvenapp::ui::camera {

namespace ecs = app_framework::ecs;
namespace render = app_framework::render;
using velkora_editor::viewport::ViewportCameraBinding;

namespace {

constexpr const char* kTarget = "tarvenapp::ui::camera";

/// The camera `viewport` shows, when it is a live viewport.
std::optional<ecs::Entity> shown_camera(const WindowCameraSyncParams& params, ecs::Entity viewport) {
  const auto item = params.viewports.get(viewport);
  if (!item) return std::nullopt;
  return std::get<2>(*item).current_camera();
}

/// Ends the claims of owners that stopped being viewports or now show another camera;
/// the cameras of owners that were hidden or lost their frame are rewritten, claims kept.
void release_stale_claims(WindowCameraSyncParams& params, WindowCameraChanges& changes) {
  if (!changes.viewports_changed()) return;
  params.cameras.for_each([&](ecs::Entity camera, const auto&, const auto&,
                              ecs::Mut<render_toolkit::spawn::camera::WindowCamera> window_camera) {
    const std::optional<ecs::Entity> owner = window_camera.read().owner;
    if (!owner) return;
    const bool is_viewport = params.viewports.contains(*owner);
    // A removed owner that is a viewport again by now does not lose its claim through this first
    // test; the second test still releases it if it shows another camera.
    const bool release = (changes.removed_viewports.contains(*owner) && !is_viewport) ||
                         (changes.changed_viewports.contains(*owner) && is_viewport &&
                          shown_camera(params, *owner) != camera);
    if (release) {
      window_camera->owner = std::nullopt;
      changes.changed_cameras.insert(camera);
    } else if (changes.deactivated_viewports.contains(*owner)) {
      changes.changed_cameras.insert(camera);
    }
  });
}

struct Output {
  /// The window the camera draws into; none when its owner has no frame.
  std::optional<ecs::Entity> window;
  // Physical pixels; without a value the camera is switched off.
  std::optional<render::Viewport> viewport;
};

/// Where `camera` draws, as its owner decides; clears a claim whose owner is no
/// longer a viewport showing it.
Output decide_output(const WindowCameraSyncParams& params, ecs::Entity camera,
                     ecs::Mut<render_toolkit::spawn::camera::WindowCamera>& window_camera) {
  const std::optional<ecs::Entity> owner = window_camera.read().owner;
  if (!owner) return {};
  const auto item = params.viewports.get(*owner);
  if (!item || std::get<2>(*item).current_camera() != camera) {
    window_camera->owner = std::nullopt;
    return {};
  }
  const auto& [viewport, frame, binding, active] = *item;
  if (frame == nullptr) return {};
  // From here on the window is known, so an inactive viewport still aims the camera at its own
  // window, only without a draw area.
  Output output{frame->window, std::nullopt};
  const auto window = params.windows.get(frame->window);
  if (active == nullptr || !window) return output;
  output.viewport = frame->logical_to_physical(std::get<1>(*window).resolution);
  // The lock shrinks or reshapes the area to the camera's own aspect ratio, and is skipped when
  // the conversion gave no area.
  if (output.viewport && frame->lock_aspect_ratio)
    output.viewport =
        velkora_editor::viewport::fit_camera_viewport_aspect(*output.viewport, window_camera.read().aspect_ratio());
  return output;
}

/// The primary window's entity; a never-alive stand-in when there is none.
ecs::Entity primary_window(const WindowCameraSyncParams& params) {
  const std::vector<ecs::Entity> windows = params.primary_windows.entities();
  return windows.empty() ? visual::camera::kNoWindow : windows.front();
}

void write_outputs(WindowCameraSyncParams& params, const WindowCameraChanges& changes) {
  for (const ecs::Entity changed : changes.changed_cameras) {
    auto item = params.cameras.get(changed);
    // An entity in the set may have stopped being a window camera, so a failed lookup is skipped.
    if (!item) continue;
    auto& [camera, enabled, engine_camera, window_camera] = *item;
    const Output output = decide_output(params, camera, window_camera);

    // A camera without an owner or a frame is aimed at the primary window. It has no draw area
    // then, so it stays inactive.
    const ecs::Entity target = output.window.value_or(primary_window(params));
    const auto* current = std::get_if<render::WindowTarget>(&engine_camera.read().target);
    if (current == nullptr || current->window != target) engine_camera->target = render::WindowTarget{target};
    engine_camera->viewport = output.viewport;
    // Both the camera's own switch and a draw area are required.
    const bool active = enabled->value && output.viewport.has_value();
    if (engine_camera.read().is_active != active) engine_camera->is_active = active;
  }
}

}  // namespace

// Claims are written at once, so when two viewports ask for the same unowned camera in one run,
// the first one visited gets it and the second already sees an owner. Must run after
// release_stale_claims.
void claim_changed_window_camera_bindings(WindowCameraSyncParams& params, WindowCameraChanges& changes) {
  for (const ecs::Entity viewport : changes.changed_viewports) {
    const std::optional<ecs::Entity> camera = shown_camera(params, viewport);
    if (!camera) continue;
    auto item = params.cameras.get(*camera);
    if (!item) continue;
    auto& window_camera = std::get<3>(*item);
    const std::optional<ecs::Entity> owner = window_camera.read().owner;
    if (!owner) {
      window_camera->owner = viewport;
    } else if (*owner != viewport) {
      // The losing viewport's binding is reset through a deferred command, so its camera is not
      // taken from the owner.
      params.commands.entity(viewport).insert(ViewportCameraBinding{});
      TARVEN_LOG_WARN(kTarget, "Viewport {} cannot bind exclusive Camera {}; it is owned by Viewport {}",
                      ecs::to_string(viewport), ecs::to_string(*camera), ecs::to_string(*owner));
      continue;
    }
    // Also reached when the viewport already owns the camera, since a changed frame or visibility
    // still calls for new outputs.
    changes.changed_cameras.insert(*camera);
  }
}

void sync_window_camera_outputs(WindowCameraSyncParams params) {
  WindowCameraChanges changes = collect_window_camera_changes(params);
  // Releasing comes before claiming so cameras can change hands in one run. If A moves from C1 to
  // C2 while B moves to C1, C1 is freed first and B gets it; in the other order B would find A as
  // owner and lose its binding.
  release_stale_claims(params, changes);
  claim_changed_window_camera_bindings(params, changes);
  write_outputs(params, changes);
}

}  // namespace tarvenapp::ui::camera
