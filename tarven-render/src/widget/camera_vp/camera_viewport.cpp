/*
 * Applies camera viewport commands to the render world. Creation asks tarvenapp for a viewport
 * entity and files it under the widget id; an update looks that entity up and passes the whole
 * description again. A refusal is logged and leaves the id map as it was.
 */
#include "tarven_render/widget/camera_vp/camera_viewport.hpp"

#include "../log_target.hpp"
#include "tarven_log/log.hpp"
#include "tarven_render/widget/widget_entity_map.hpp"
#include "tarvenapp/widget/camera_viewport.hpp"

namespace tarven_render::widget::camera_vp {

namespace {

tarvenapp::widget::CameraViewportRequest request_of(const CameraViewport& viewport) {
  const WidgetLayout& l = viewport.layout;
  // The values are matched by position, so their order has to follow the fields of
  // CameraViewportRequest.
  return {l.left, l.right, l.top, l.bottom, l.width, l.height, viewport.sim_world_index, viewport.camera_index};
}

}  // namespace

void CreateCameraViewport::apply(app_framework::ecs::World& world) && {
  auto& entities = world.resource<WidgetEntityMap>();
  // The shell refuses a viewport naming no world, no camera in it, or drawn over no
  // main camera; the service keeps running without that widget.
  const auto made = tarvenapp::widget::create_camera_viewport(world, request_of(viewport_));
  if (!made) {
    TARVEN_LOG_WARN(kLogTarget, "Camera viewport {} of world {} camera {} skipped: {}", id_.debug(),
                    viewport_.sim_world_index, viewport_.camera_index, made.error().message());
    return;
  }
  // Reached on success only: a skipped viewport gets no entry, and later updates of its id stop at
  // the lookup.
  entities.insert(id_, *made);
}

void UpdateCameraViewport::apply(app_framework::ecs::World& world) && {
  const auto* entities = world.get_resource<WidgetEntityMap>();
  // A missing map and an unknown id both end as nullopt.
  const auto entity = entities ? entities->find(id_) : std::nullopt;
  if (!entity) return;
  if (auto updated = tarvenapp::widget::update_camera_viewport(world, *entity, request_of(viewport_)); !updated) {
    TARVEN_LOG_WARN(kLogTarget, "Camera viewport {} update to world {} camera {} skipped: {}", id_.debug(),
                    viewport_.sim_world_index, viewport_.camera_index, updated.error().message());
  }
}

}  // namespace tarven_render::widget::camera_vp
