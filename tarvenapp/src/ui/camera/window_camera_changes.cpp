/*
 * Gathers what happened to viewports, window cameras and windows since the last run into sets of
 * entities for the output sync to work through. Several sources feed the same set, so an entity
 * touched in more than one way is handled once.
 */
#include "tarvenapp/ui/camera/window_camera_changes.hpp"

#include <optional>

namespace tarvenapp::ui::camera {

namespace ecs = app_framework::ecs;

namespace {

void add_all(EntitySet& set, const std::vector<ecs::Entity>& entities) { set.insert(entities.begin(), entities.end()); }

/// The windows named by the unread resize and scale-factor messages.
template <class... Readers>
EntitySet windows_with_new_sizes(Readers&... readers) {
  EntitySet windows;
  const auto drain = [&](auto& reader) {
    // A reader may be absent, in which case it adds nothing.
    if (reader)
      for (const auto* message : reader->read()) windows.insert(message->window);
  };
  (drain(readers), ...);
  return windows;
}

}  // namespace

WindowCameraChanges collect_window_camera_changes(WindowCameraSyncParams& params) {
  WindowCameraChanges changes;
  add_all(changes.changed_viewports, params.changed.frames.entities());
  add_all(changes.changed_viewports, params.changed.bindings.entities());
  add_all(changes.changed_viewports, params.changed.shown.entities());
  add_all(changes.changed_viewports, params.changed.made.entities());

  EntitySet made_cameras;
  params.cameras.for_each([&](ecs::Entity camera, const ecs::Ref<visual::camera::CameraEnabled>& enabled, const auto&,
                              const ecs::Mut<render_toolkit::spawn::camera::WindowCamera>& window_camera) {
    if (window_camera.is_added()) made_cameras.insert(camera);
    if (window_camera.is_added() || enabled.is_changed()) changes.changed_cameras.insert(camera);
  });
  // A viewport can be bound to an entity before that entity becomes a window camera. Its binding
  // does not change at that moment, so it is marked changed here; otherwise it would not claim the
  // new camera.
  if (!made_cameras.empty())
    params.viewports.for_each([&](ecs::Entity viewport, const auto*, const auto& binding, const auto*) {
      const std::optional<ecs::Entity> camera = binding.current_camera();
      if (camera && made_cameras.contains(*camera)) changes.changed_viewports.insert(viewport);
    });

  add_all(changes.deactivated_viewports, params.hidden.read());
  add_all(changes.deactivated_viewports, params.unframed.read());
  add_all(changes.removed_viewports, params.removed.read());

  const EntitySet resized = windows_with_new_sizes(params.resized_windows, params.scale_changed_windows);
  // Draw areas are in physical pixels and depend on the window's resolution, so cameras shown in a
  // resized window need new outputs even if their viewports did not change.
  if (!resized.empty())
    params.viewports.for_each([&](ecs::Entity, const auto* frame, const auto& binding, const auto*) {
      const std::optional<ecs::Entity> camera = binding.current_camera();
      if (frame != nullptr && camera && resized.contains(frame->window)) changes.changed_cameras.insert(*camera);
    });
  return changes;
}

}  // namespace tarvenapp::ui::camera
