#include "tarven_render/widget/widget.hpp"

namespace tarven_render::widget {

namespace {

/// A `ForViewport` command for a camera viewport's description, a `ForImage` one for an
/// image widget's, each with a copy of it.
template <class ForViewport, class ForImage>
std::unique_ptr<command::SyncCommand> command_for(const Widget& widget, WidgetId id) {
  if (const auto* viewport = std::get_if<camera_vp::CameraViewport>(&widget))
    return std::make_unique<ForViewport>(id, *viewport);
  return std::make_unique<ForImage>(id, std::get<image_widget::ImageWidget>(widget));
}

}  // namespace

std::unique_ptr<command::SyncCommand> new_command(const Widget& widget, WidgetId id) {
  return command_for<camera_vp::CreateCameraViewport, image_widget::CreateImageWidget>(widget, id);
}

std::unique_ptr<command::SyncCommand> update_command(const Widget& widget, WidgetId id) {
  return command_for<camera_vp::UpdateCameraViewport, image_widget::UpdateImageWidget>(widget, id);
}

}  // namespace tarven_render::widget
