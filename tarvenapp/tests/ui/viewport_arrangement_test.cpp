// After a scene spawn the pending bindings resolve against the new scene, and with the
// layout's flag the free camera is shown: in the largest viewport without a live camera,
// or in a new viewport when every viewport shows one.

#include "tarvenapp/ui/camera/arrange_viewports_after_scene_spawn.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include "app_framework/ecs/observers.hpp"
#include "app_framework/reflect/reflect.hpp"
#include "support/viewport_app.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "velkora_editor/editor/viewer_commands.hpp"
#include "velkora_editor/workspace/viewer_layout.hpp"

namespace tarvenapp::ui::camera {
namespace {

namespace af = app_framework;
using af::ecs::Entity;
using velkora_editor::editor::ViewerCommands;
using velkora_editor::workspace::DockTarget;
using velkora_editor::workspace::ViewerCommand;
using Binding = velkora_editor::viewport::ViewportCameraBinding;

// Sets up viewports with different bindings, announces a scene and checks which camera every
// viewport ends up with. The outcome is read in two places: the bindings of the existing
// viewports, and the queued viewer commands when a new viewport is asked for. A frame runs before
// the spawn so that the viewports are in place, and another after it so that they can claim their
// cameras.
constexpr af::tiles::Rect kLarge{{0, 0}, {400, 300}};
// A rectangle is given by two opposite corners, so this one measures 200 × 100 and not 600 × 100.
constexpr af::tiles::Rect kSmall{{400, 0}, {600, 100}};

/// A viewer with a free camera, one spawned world of two cameras, and the spawn
/// observer; `arrange` says whether the layout asks for the free camera.
struct SpawnApp : tarvenapp_test::ViewportApp {
  explicit SpawnApp(bool arrange) {
    free = window_camera();
    // This component tells the free camera apart from the scene cameras, which are otherwise
    // created in the same way.
    world().insert(free, render_toolkit::spawn::camera::SystemCamera{});
    scene_cameras = {window_camera(), window_camera()};
    world().insert_resource(ViewerCommands{});
    // The cast turns the switch into the option bits: 1 asks for the free camera, 0 does not.
    world().insert_resource(velkora_editor::workspace::ViewerLayoutOptions{static_cast<std::uint8_t>(arrange)});
    af::ecs::add_observer<event::SceneSpawnedEvent>(world(), &on_scene_spawned);
  }
  /// The scene appears and is announced.
  void spawn_scene() {
    scene::SceneVisualization scene;
    scene.cameras = scene_cameras;
    // The scene must be listed before the event is triggered, because the observer resolves
    // bindings against the scenes it finds. The right side is evaluated first, so the resource is
    // looked up after the spawn has changed the world.
    world().resource<render::RenderWorld>().scenes = {world().spawn(scene)};
    af::ecs::trigger(world(), event::SceneSpawnedEvent{});
    frame();
  }
  const std::vector<ViewerCommand>& requests() { return world().resource<ViewerCommands>().commands; }

  Entity free;
  std::vector<Entity> scene_cameras;
};

/// The binding the requested view starts with.
std::optional<Binding> requested_binding(const ViewerCommand& command) {
  // Gives nothing for another kind of command, or for a layout that is not a single view.
  const auto* show = std::get_if<ViewerCommand::ShowAt>(&command.value);
  if (show == nullptr || show->layout.leaf() == nullptr) return std::nullopt;
  // The components are stored with their type erased, so the binding is found by its type id and
  // then converted back.
  for (const auto& [key, value] : show->layout.leaf()->components.entries())
    if (key.type_id == std::type_index(typeid(Binding))) return af::reflect::from_dynamic<Binding>(value);
  return std::nullopt;
}

TEST(ArrangeViewportsAfterSceneSpawn, TheLargestViewportWithoutALiveCameraGetsTheFreeCamera) {
  SpawnApp app(true);
  const Entity gone = app.window_camera();
  // Leaves an id whose entity no longer exists, so a binding to it counts as showing no live
  // camera.
  app.world().despawn(gone);
  // At 400 × 300 this is the largest viewport of the three, but its camera is alive, so it must be
  // passed over.
  const Entity showing = app.viewport(kLarge, Binding{Binding::Direct{app.scene_cameras[0]}});
  const Entity small = app.viewport(kSmall);
  const Entity dangling = app.viewport({{0, 300}, {300, 600}}, Binding{Binding::Direct{gone}});
  app.frame();
  app.spawn_scene();

  EXPECT_EQ(app.binding(dangling), Binding{Binding::Direct{app.free}}) << "300 × 300 beats 200 × 100";
  EXPECT_EQ(app.binding(small), Binding{});
  EXPECT_EQ(app.binding(showing), Binding{Binding::Direct{app.scene_cameras[0]}});
  EXPECT_EQ(app.owner(app.free), dangling);
  EXPECT_TRUE(app.requests().empty());
}

TEST(ArrangeViewportsAfterSceneSpawn, WithEveryViewportShowingALiveCameraANewViewportOfTheFreeCameraIsRequested) {
  SpawnApp app(true);
  const Entity showing = app.viewport(kLarge, Binding{Binding::Direct{app.scene_cameras[1]}});
  app.frame();
  app.spawn_scene();

  EXPECT_EQ(app.binding(showing), Binding{Binding::Direct{app.scene_cameras[1]}});
  ASSERT_EQ(app.requests().size(), 1u);
  const auto& show = std::get<ViewerCommand::ShowAt>(app.requests()[0].value);
  // No place is prescribed for the new viewport; docking is left to the workspace.
  EXPECT_TRUE(std::holds_alternative<DockTarget::Auto>(show.target.value));
  EXPECT_EQ(show.layout.leaf()->identity, velkora_editor::view::ViewIdentity("builtin::viewport"));
  EXPECT_EQ(requested_binding(app.requests()[0]), Binding{Binding::Direct{app.free}});
}

TEST(ArrangeViewportsAfterSceneSpawn, AViewportAlreadyShowingTheFreeCameraOrAClearLayoutFlagChangesNothing) {
  for (const bool arrange : {true, false}) {
    SpawnApp app(arrange);
    const Entity unbound = app.viewport(kLarge);
    // Each pass has a single reason to change nothing. With the flag set, this second viewport
    // already shows the free camera; with it clear, the unbound viewport alone is present and
    // still stays unbound.
    if (arrange) app.viewport(kSmall, Binding{Binding::Free{}});
    app.frame();
    app.spawn_scene();
    EXPECT_EQ(app.binding(unbound), Binding{}) << arrange;
    EXPECT_TRUE(app.requests().empty()) << arrange;
  }
}

TEST(ArrangeViewportsAfterSceneSpawn, PendingBindingsResolveAgainstTheSpawnedScene) {
  // The flag is clear, which shows that pending bindings resolve whether or not the layout asks
  // for the free camera.
  SpawnApp app(false);
  const Entity indexed = app.viewport(kLarge, Binding{Binding::Indexed{0, 1, std::nullopt}});
  const Entity free = app.viewport(kSmall, Binding{Binding::Free{}});
  app.frame();
  ASSERT_EQ(app.binding(indexed), (Binding{Binding::Indexed{0, 1, std::nullopt}})) << "no scene yet";
  app.spawn_scene();

  // The numbers pick scene 0 and its camera 1. They are kept, and the third field now holds the
  // camera that was found.
  EXPECT_EQ(app.binding(indexed), (Binding{Binding::Indexed{0, 1, app.scene_cameras[1]}}));
  EXPECT_EQ(app.binding(free), Binding{Binding::Free{app.free}});
  EXPECT_EQ(app.owner(app.scene_cameras[1]), indexed) << "claimed in the frame after the spawn";
  // Owning a camera is not enough to see through it: the claim must also switch on the engine's
  // camera.
  EXPECT_TRUE(app.engine(app.scene_cameras[1]).is_active);
}

}  // namespace
}  // namespace tarvenapp::ui::camera
