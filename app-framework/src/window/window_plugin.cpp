#include "app_framework/window/window_plugin.hpp"

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/window/update_mode.hpp"
#include "app_framework/window/window_messages.hpp"

namespace app_framework::window {

void request_redraw(ecs::World& world) {
  if (auto redraw = world.get_resource_mut<ecs::Messages<RequestRedraw>>()) (*redraw)->write({});
}

WindowPlugin WindowPlugin::without_windows(ExitCondition exit) {
  WindowPlugin plugin;
  plugin.primary_window.reset();
  plugin.exit_condition = exit;
  return plugin;
}

void WindowPlugin::build(app::App& app) {
  app.add_message<WindowCreated>()
      .add_message<WindowResized>()
      .add_message<WindowMoved>()
      .add_message<WindowScaleFactorChanged>()
      .add_message<WindowFocused>()
      .add_message<CursorMoved>()
      .add_message<CursorEntered>()
      .add_message<CursorLeft>()
      .add_message<FileDragAndDrop>()
      .add_message<WindowCloseRequested>()
      .add_message<WindowClosed>()
      .add_message<RequestRedraw>();
  if (primary_window) {
    app.world().spawn(*primary_window, PrimaryWindow{});
  }
  if (close_when_requested)
    app.add_systems(app::Update,
                    app::system("close_when_requested", [](app::MessageReader<WindowCloseRequested> requests,
                                                           app::MessageWriter<WindowClosed> closed,
                                                           ecs::Commands commands,
                                                           ecs::Query<ecs::Entity, ecs::With<Window>> windows) {
                      for (const WindowCloseRequested* request : requests.read()) {
                        if (!windows.contains(request->window)) continue;
                        commands.entity(request->window).despawn();
                        closed.write({request->window});
                      }
                    }));
  switch (exit_condition) {
    case ExitCondition::OnAllClosed:
      app.add_systems(app::PostUpdate, app::system("exit_on_all_closed",
                                                   [](ecs::Query<ecs::Entity, ecs::With<Window>> windows,
                                                      app::MessageWriter<app::AppExit> exit) {
                                                     if (windows.count() == 0) exit.write(app::AppExit::success());
                                                   }));
      break;
    case ExitCondition::OnPrimaryClosed:
      app.add_systems(app::PostUpdate, app::system("exit_on_primary_closed",
                                                   [](ecs::Query<ecs::Entity, ecs::With<PrimaryWindow>> primary,
                                                      app::MessageWriter<app::AppExit> exit) {
                                                     if (primary.count() == 0) exit.write(app::AppExit::success());
                                                   }));
      break;
    case ExitCondition::DontExit:
      break;
  }
}

}  // namespace app_framework::window
