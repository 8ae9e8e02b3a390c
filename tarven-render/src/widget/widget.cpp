#include "tarven_render/widget/widget.hpp"

namespace tarven_render::widget {

namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace

std::unique_ptr<command::SyncCommand> new_command(const Widget& widget, WidgetId id) {
  return std::visit(Overloaded{[id](const camera_vp::CameraViewport& viewport) -> std::unique_ptr<command::SyncCommand> {
                                 return std::make_unique<camera_vp::CreateCameraViewport>(id, viewport);
                               },
                               [id](const image_widget::ImageWidget& image) -> std::unique_ptr<command::SyncCommand> {
                                 return std::make_unique<image_widget::CreateImageWidget>(id, image);
                               }},
                    widget);
}

std::unique_ptr<command::SyncCommand> update_command(const Widget& widget, WidgetId id) {
  return std::visit(Overloaded{[id](const camera_vp::CameraViewport& viewport) -> std::unique_ptr<command::SyncCommand> {
                                 return std::make_unique<camera_vp::UpdateCameraViewport>(id, viewport);
                               },
                               [id](const image_widget::ImageWidget& image) -> std::unique_ptr<command::SyncCommand> {
                                 return std::make_unique<image_widget::UpdateImageWidget>(id, image);
                               }},
                    widget);
}

}  // namespace tarven_render::widget
