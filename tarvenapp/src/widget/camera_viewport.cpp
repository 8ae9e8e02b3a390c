/*
 * Creates and updates a bordered UI widget that shows a sensor camera of one world. Both entry
 * points look the sensor camera up first and return a WidgetError before changing anything if it
 * is missing. They share the same placement code, so a widget is laid out alike when created and
 * when moved.
 */
#include "tarvenapp/widget/camera_viewport.hpp"

#include <optional>

#include "tarvenapp/world_ext/world_helper.hpp"

namespace tarvenapp::widget {

namespace af = app_framework;

namespace {

std::optional<af::ecs::Entity> sensor_camera(af::ecs::World& world, const CameraViewportRequest& request) {
  const std::optional<scene::SceneVisualization> scene =
      world_ext::WorldHelper(world).get_scene_visualization(request.world_index);
  // The index may equal neither the count nor exceed it: with 2 cameras, 0 and 1 are valid and 2
  // gives none.
  if (!scene || request.camera_index >= scene->cameras.size()) return std::nullopt;
  return scene->cameras[request.camera_index];
}

void place(af::ui::Node& node, const CameraViewportRequest& request) {
  node.left = request.left;
  node.right = request.right;
  node.top = request.top;
  node.bottom = request.bottom;
  node.width = request.width;
  node.height = request.height;
}

}  // namespace

std::string WidgetError::message() const {
  switch (kind) {
    case Kind::SensorCamera:
      return "failed to get sensor camera";
    case Kind::MainCamera:
      return "failed to find selected main camera";
  }
  // Reached only when kind matches neither case; the message is then empty.
  return {};
}

std::expected<af::ecs::Entity, WidgetError> create_camera_viewport(af::ecs::World& world,
                                                                   const CameraViewportRequest& request) {
  const std::optional<af::ecs::Entity> camera = sensor_camera(world, request);
  if (!camera) return std::unexpected(WidgetError{WidgetError::Kind::SensorCamera});
  // Checked second, so when both cameras are missing the error names the sensor camera.
  const std::optional<af::ecs::Entity> main = world_ext::WorldHelper(world).get_main_camera_entity();
  if (!main) return std::unexpected(WidgetError{WidgetError::Kind::MainCamera});

  af::ui::Node node;
  node.position_type = af::ui::PositionType::Absolute;
  node.border = kCameraViewportBorder;
  place(node, request);
  // The sensor camera is what the viewport node refers to, while the main camera is the target of
  // the UI node itself.
  return world.spawn(node, af::ui::BorderColor{{1.0f, 1.0f, 1.0f, 1.0f}}, af::ui::ViewportNode{*camera},
                     af::ui::UiTargetCamera{*main});
}

std::expected<void, WidgetError> update_camera_viewport(af::ecs::World& world, af::ecs::Entity widget,
                                                        const CameraViewportRequest& request) {
  const std::optional<af::ecs::Entity> camera = sensor_camera(world, request);
  if (!camera) return std::unexpected(WidgetError{WidgetError::Kind::SensorCamera});
  // A widget lacking either component counts as success and stays untouched. This also guards the
  // two dereferences below.
  if (!world.has<af::ui::Node>(widget) || !world.has<af::ui::ViewportNode>(widget)) return {};
  place(world.get_mut<af::ui::Node>(widget)->get_mut(), request);
  // Only placement and sensor camera are refreshed; border, position type and target camera stay
  // as created.
  world.get_mut<af::ui::ViewportNode>(widget)->get_mut().camera = *camera;
  return {};
}

}  // namespace tarvenapp::widget
