#pragma once

// An image widget: a client image drawn over the system camera's view. The widget's
// description holds the image's shared handle, which keeps the client image alive; its
// commands carry a clone of the handle, never the pixels.

#include "tarven_render/asset/handle.hpp"
#include "tarven_render/asset/image/image.hpp"
#include "tarven_render/command/sync_command.hpp"
#include "tarven_render/widget/widget_id.hpp"
#include "tarven_render/widget/widget_layout.hpp"

namespace tarven_render::widget::image_widget {

struct ImageWidget {
  WidgetLayout layout;
  asset::Handle<asset::image::Image> image;
};

/// Spawns a node showing the service's render image of the client image, drawn into
/// the system camera's target, and records it; warns and makes nothing when the image
/// or the system camera is missing.
class CreateImageWidget final : public command::SyncCommand {
public:
  CreateImageWidget(WidgetId id, ImageWidget widget) : id_(id), widget_(std::move(widget)) {}
  void apply(app_framework::ecs::World& world) && override;
  WidgetId id() const { return id_; }
  const ImageWidget& widget() const { return widget_; }

private:
  WidgetId id_;
  ImageWidget widget_;
};

/// Gives the widget's node new lengths and image; warns and changes nothing when the
/// widget's entity or the image is missing.
class UpdateImageWidget final : public command::SyncCommand {
public:
  UpdateImageWidget(WidgetId id, ImageWidget widget) : id_(id), widget_(std::move(widget)) {}
  void apply(app_framework::ecs::World& world) && override;
  WidgetId id() const { return id_; }
  const ImageWidget& widget() const { return widget_; }

private:
  WidgetId id_;
  ImageWidget widget_;
};

}  // namespace tarven_render::widget::image_widget
