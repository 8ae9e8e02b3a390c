/*
 * Registers the resources, systems and observer that turn mouse drags and panel edits into camera
 * motion. Mouse state flows through PostUpdate in a fixed order: a release clears the drag, a
 * press may start one, and a running drag then moves the camera. Speeds travel separately, through
 * a dirty flag checked in Update, and the panel is drawn in the GUI pass. Run conditions keep the
 * systems idle when they have nothing to do, and camera_controls depends on its condition for
 * correctness.
 */
#include "app_framework/app/app.hpp"
#include "app_framework/ecs/lifecycle.hpp"
#include "app_framework/ecs/observers.hpp"
#include "pan_orbit_systems.hpp"

namespace render_toolkit::driver::pan_orbit {

namespace af = app_framework;
using af::input::MouseButton;

namespace {

// `happened` is a plain function pointer, so the lambdas passed in must not capture anything.
af::app::Condition left_or_right(const char* name, bool (*happened)(const af::input::ButtonInput<MouseButton>&, MouseButton)) {
  return af::app::condition(name, [happened](MouseButtons buttons) {
    return happened(*buttons, MouseButton::Left) || happened(*buttons, MouseButton::Right);
  });
}

}  // namespace

void PanOrbitCameraWrapperPlugin::build(af::app::App& app) {
  af::app::add_plugin_if_not(app, af::camera::PanOrbitCameraPlugin{});
  app.init_resource<CameraMouseState>()
      .init_resource<CameraPanel>()
      .init_resource<NavigateSettings>()
      .init_resource<SceneCameraSettings>();

  // Runs again on later updates until set_camera_options has found its one camera and lowered the
  // flag.
  app.add_systems(af::app::Update, af::app::system("set_camera_options", set_camera_options)
                                       .run_if(af::app::condition("settings_dirty", [](af::app::Res<NavigateSettings> s) {
                                         return s->dirty;
                                       })));
  // Clearing comes first because init_cursor_pos refuses to start while a drag is stored:
  // releasing left and pressing right in one frame then ends the old drag and can begin the new
  // one.
  app.add_systems(af::app::PostUpdate,
                  af::app::system("clear_camera_mouse_state", clear_camera_mouse_state)
                      .before("init_cursor_pos")
                      .run_if(left_or_right("mouse_just_released",
                                            [](const af::input::ButtonInput<MouseButton>& b, MouseButton m) {
                                              return b.just_released(m);
                                            })));
  app.add_systems(af::app::PostUpdate,
                  af::app::system("init_cursor_pos", init_cursor_pos)
                      .in_set(camera_input::CameraInputSystemSet)
                      .run_if(left_or_right("mouse_just_pressed",
                                            [](const af::input::ButtonInput<MouseButton>& b, MouseButton m) {
                                              return b.just_pressed(m);
                                            })));
  // camera_controls dereferences last_cursor_pos without a test, so this condition is its
  // precondition.
  app.add_systems(af::app::PostUpdate,
                  af::app::system("camera_controls", camera_controls)
                      .in_set(camera_input::CameraInputSystemSet)
                      .after("init_cursor_pos")
                      .run_if(af::app::condition("dragging", [](af::app::Res<CameraMouseState> s) {
                        return s->last_cursor_pos.has_value();
                      })));
  app.add_systems(af::gui::GuiPrimaryContextPass,
                  af::app::system("pop_setting_panel", pop_setting_panel)
                      .run_if(af::app::condition("camera_panel_open", [](af::app::Res<CameraPanel> p) { return p->open; })));

  // New controller cameras get the speeds on the next update.
  af::ecs::add_observer<af::ecs::OnAdd<af::camera::PanOrbitCamera>>(
      app.world(), [](const af::ecs::Trigger<af::ecs::OnAdd<af::camera::PanOrbitCamera>>&, af::ecs::Commands& commands) {
        commands.push("mark_navigate_settings_dirty", [](af::ecs::World& world) -> af::ecs::CommandResult {
          // Only raises the flag; set_camera_options does the copying. Without the resource the
          // command does nothing.
          if (auto settings = world.get_resource_mut<NavigateSettings>()) (*settings)->dirty = true;
          return {};
        });
      });
}

}  // namespace render_toolkit::driver::pan_orbit
