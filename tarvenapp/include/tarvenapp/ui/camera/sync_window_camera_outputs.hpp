#pragma once

// Window cameras are exclusive: a viewport decides where inside the window its camera
// draws, so at most one viewport shows each. Each frame this keeps the claims (the
// camera's `owner`) consistent with the viewports' bindings and writes each affected
// camera's viewport rectangle, window target and active flag. Image cameras are the
// editor's to present and are never claimed.

#include "tarvenapp/ui/camera/window_camera_changes.hpp"
#include "tarvenapp/ui/camera/window_camera_sync_params.hpp"

namespace tarvenapp::ui::camera {

/// Claims for each changed viewport the window camera its binding resolves to: a free
/// camera becomes its own; one owned by another viewport is refused with the warning
/// "Viewport {} cannot bind exclusive Camera {}; it is owned by Viewport {}" and the
/// viewport reset to `Unbound` (queued). Claimed cameras join `changed_cameras`.
void claim_changed_window_camera_bindings(WindowCameraSyncParams& params, WindowCameraChanges& changes);

/// Per frame: collects the changes, releases claims of viewports that are gone or bound
/// elsewhere, claims, then writes each changed camera's output. A camera shown by an
/// active viewport laid out in a live window draws into its rectangle in physical pixels,
/// fitted to the camera's aspect when the frame locks it, and is active while enabled;
/// otherwise it has no viewport and is inactive. Its target is the viewport's window, or
/// the primary window when it has none.
void sync_window_camera_outputs(WindowCameraSyncParams params);

}  // namespace tarvenapp::ui::camera
