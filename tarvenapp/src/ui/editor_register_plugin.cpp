/*
 * Connects this application's panels, toolbar items and camera handling to the editor when the
 * plugin is built. Views and toolbar items are registered by type, while the scene-spawn observer
 * and the binding system are registered as functions. After that the editor and the app's schedule
 * drive them; nothing is drawn or resolved during build itself.
 */
#include "tarvenapp/ui/editor_register_plugin.hpp"

#include "app_framework/app/app.hpp"
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/ecs/observers.hpp"
#include "tarvenapp/ui/actuator/actuator_panel.hpp"
#include "tarvenapp/ui/camera/arrange_viewports_after_scene_spawn.hpp"
#include "tarvenapp/ui/camera/camera_selector_toolbar_item.hpp"
#include "tarvenapp/ui/camera/display_mode_toolbar_item.hpp"
#include "tarvenapp/ui/camera/image_scale_toolbar_item.hpp"
#include "tarvenapp/ui/camera/resolve_changed_viewport_camera_bindings.hpp"
#include "tarvenapp/ui/camera/window_scale_toolbar_item.hpp"
#include "tarvenapp/ui/contacts/contacts_inspector.hpp"
#include "tarvenapp/ui/dof/dof_inspector.hpp"
#include "tarvenapp/ui/files/files.hpp"
#include "tarvenapp/ui/flags/flags_inspector.hpp"
#include "tarvenapp/ui/gizmos/gizmos.hpp"
#include "tarvenapp/ui/joint/joint_panel.hpp"
#include "tarvenapp/ui/metrics/metrics_inspector.hpp"
#include "tarvenapp/ui/scene_controls/scene_control_buttons.hpp"
#include "tarvenapp/ui/scenes/scenes.hpp"
#include "tarvenapp/ui/sensors/sensors_panel.hpp"
#include "tarvenapp/ui/statistics/statistics_inspector.hpp"
#include "velkora_editor/toolbar/toolbar.hpp"
#include "velkora_editor/view/view_registry.hpp"
#include "velkora_editor/viewport/viewport_toolbar.hpp"

namespace tarvenapp::ui {

void EditorRegisterPlugin::build(app_framework::app::App& app) {
  namespace view = velkora_editor::view;
  view::register_view<scenes::Scenes>(app);
  view::register_view<joint::Joint>(app);
  view::register_view<actuator::Actuator>(app);
  view::register_view<sensors::Sensors>(app);
  view::register_view<dof::DofInspector>(app);
  view::register_view<gizmos::Gizmos>(app);
  view::register_view<flags::FlagsInspector>(app);
  view::register_view<statistics::StatisticsInspector>(app);
  view::register_view<metrics::MetricsInspector>(app);
  view::register_view<contacts::ContactsInspector>(app);
  namespace viewport = velkora_editor::viewport;
  // Registration is the same for every viewport; each item's is_applicable then decides where it
  // appears. Image and window scaling both label their button "View Size", the first for cameras
  // with an image target and the second for cameras with a WindowCamera.
  viewport::register_viewport_toolbar_item<camera::CameraSelectorToolbarItem>(app);
  viewport::register_viewport_toolbar_item<camera::DisplayModeToolbarItem>(app);
  viewport::register_viewport_toolbar_item<camera::ImageScaleToolbarItem>(app);
  viewport::register_viewport_toolbar_item<camera::WindowScaleToolbarItem>(app);
  velkora_editor::toolbar::register_editor_toolbar_item<scene_controls::SceneControlButtons>(app);
  // Runs in response to the event, unlike the system below, which belongs to a schedule.
  app_framework::ecs::add_observer<event::SceneSpawnedEvent>(app.world(), &camera::on_scene_spawned);
  // Free and Indexed bindings depend on this system to receive their camera entity. The string is
  // only the system's name, so a rename of the function has to be repeated there by hand.
  app.add_systems(app_framework::app::Update,
                  app_framework::app::system("tarvenapp::ui::camera::resolve_changed_viewport_camera_bindings",
                                             &camera::resolve_changed_viewport_camera_bindings));
  view::register_view<files::Files>(app);
}

}  // namespace tarvenapp::ui
