/*
 * Sets up click selection for scene entities. Each frame the Shift state is stored on the
 * pointers, presses and clicks become select and deselect messages, and those messages then update
 * the selection flags. The systems share the settings resource, whose conditions decide whether
 * they run, and the types are registered for reflection at the end.
 */
#include "render_toolkit/scene_selection/scene_selection_plugin.hpp"

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/lifecycle.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/picking/picking_plugin.hpp"
#include "app_framework/reflect/app_type_registry.hpp"
#include "selection_systems.hpp"

namespace render_toolkit::scene_selection {

namespace {

void register_selection_types(af::reflect::TypeRegistry& registry) {
  registry.register_type<Select>();
  registry.register_type<Deselect>();
  registry.register_component<NoDeselect>();
}

}  // namespace

void SceneSelectionPlugin::build(af::app::App& app) {
  // Added only if absent, so an app that already has picking keeps its own plug-in.
  af::app::add_plugin_if_not(app, af::picking::PickingPlugin{});
  app.init_resource<SceneSelectionPluginSettings>()
      .add_message<af::picking::Pointer<Select>>()
      .add_message<af::picking::Pointer<Deselect>>();
  app.add_systems(af::app::PreUpdate,
                  af::app::system("render_toolkit::scene_selection::multiselect_events", &multiselect_events)
                      .in_set(af::picking::PickingInput)
                      .run_if(af::app::condition("multiselect_should_run",
                                                 &SceneSelectionPluginSettings::multiselect_should_run)));
  // The chain puts sending before updating, so a click changes the flag in the same frame.
  // Reversed, the update would see the messages a frame late and the sender would judge new clicks
  // against an outdated selection.
  app.add_systems(
      af::app::PreUpdate,
      af::app::chain(
          af::app::system("render_toolkit::scene_selection::send_selection_events", &send_selection_events)
              .in_set(af::picking::PickingPostHover)
              .run_if(af::app::condition("should_run", &SceneSelectionPluginSettings::should_run)),
          af::app::system("render_toolkit::scene_selection::update_state_from_events", &update_state_from_events)
              .in_set(af::picking::PickingPostHover)
              .run_if(af::app::condition("should_run", &SceneSelectionPluginSettings::should_run))));
  // Gives a pointer its multi-selection state as soon as it gets an id, whenever that happens,
  // since the Shift system only writes to pointers that already have the component.
  af::ecs::add_observer<af::ecs::OnAdd<af::picking::PointerId>>(
      app.world(), [](const af::ecs::Trigger<af::ecs::OnAdd<af::picking::PointerId>>& added, af::ecs::Commands& commands) {
        if (added.target) commands.entity(*added.target).insert(PointerMultiselect{});
      });
  register_selection_types(af::reflect::init_type_registry(app.world()).write().registry);
}

}  // namespace render_toolkit::scene_selection

// The two message payloads register as plain types and NoDeselect as a component, as in the
// plug-in's own registration.
APP_FRAMEWORK_REFLECT_AT_LOAD(render_toolkit::scene_selection::Select, register_type);
APP_FRAMEWORK_REFLECT_AT_LOAD(render_toolkit::scene_selection::Deselect, register_type);
APP_FRAMEWORK_REFLECT_AT_LOAD(render_toolkit::scene_selection::NoDeselect, register_component);
