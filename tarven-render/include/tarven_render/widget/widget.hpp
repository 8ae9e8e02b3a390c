#pragma once

// A widget's description, one of the two kinds, and the commands that create it on the
// service or bring the service's entity up to date with it.

#include <memory>
#include <variant>

#include "tarven_render/command/sync_command.hpp"
#include "tarven_render/widget/camera_vp/camera_viewport.hpp"
#include "tarven_render/widget/image_widget/image_widget.hpp"
#include "tarven_render/widget/widget_id.hpp"

namespace tarven_render::widget {

using Widget = std::variant<camera_vp::CameraViewport, image_widget::ImageWidget>;

/// `CreateCameraViewport` or `CreateImageWidget` with a copy of `widget`.
std::unique_ptr<command::SyncCommand> new_command(const Widget& widget, WidgetId id);
/// `UpdateCameraViewport` or `UpdateImageWidget` with a copy of `widget`.
std::unique_ptr<command::SyncCommand> update_command(const Widget& widget, WidgetId id);

}  // namespace tarven_render::widget
