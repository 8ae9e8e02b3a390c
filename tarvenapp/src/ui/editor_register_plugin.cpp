#include "tarvenapp/ui/editor_register_plugin.hpp"

#include "app_framework/app/app.hpp"
#include "tarvenapp/ui/actuator/actuator_panel.hpp"
#include "tarvenapp/ui/contacts/contacts_inspector.hpp"
#include "tarvenapp/ui/dof/dof_inspector.hpp"
#include "tarvenapp/ui/files/files.hpp"
#include "tarvenapp/ui/flags/flags_inspector.hpp"
#include "tarvenapp/ui/joint/joint_panel.hpp"
#include "tarvenapp/ui/metrics/metrics_inspector.hpp"
#include "tarvenapp/ui/scene_controls/scene_control_buttons.hpp"
#include "tarvenapp/ui/sensors/sensors_panel.hpp"
#include "tarvenapp/ui/statistics/statistics_inspector.hpp"
#include "velkora_editor/toolbar/toolbar.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace tarvenapp::ui {

void EditorRegisterPlugin::build(app_framework::app::App& app) {
  namespace view = velkora_editor::view;
  view::register_view<joint::Joint>(app);
  view::register_view<actuator::Actuator>(app);
  view::register_view<sensors::Sensors>(app);
  view::register_view<dof::DofInspector>(app);
  view::register_view<flags::FlagsInspector>(app);
  view::register_view<statistics::StatisticsInspector>(app);
  view::register_view<metrics::MetricsInspector>(app);
  view::register_view<contacts::ContactsInspector>(app);
  velkora_editor::toolbar::register_editor_toolbar_item<scene_controls::SceneControlButtons>(app);
  view::register_view<files::Files>(app);
}

}  // namespace tarvenapp::ui
