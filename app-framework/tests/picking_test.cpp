/*
 * Checks the path from a cursor position to pointer events, first as bare ray geometry and then
 * inside a running app. The geometry tests call the ray functions directly with distances worked
 * out by hand. The app tests share a fixture with one window, one camera and a cube mesh: they
 * spawn cubes, run an update to place them, write the cursor into the window, update again and
 * read the hover map or the events. Input set between updates takes effect in the next one, so the
 * order of these calls matters.
 */
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/lifecycle.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/mesh/mesh_plugin.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/picking/events.hpp"
#include "app_framework/picking/hover.hpp"
#include "app_framework/picking/mesh_picking.hpp"
#include "app_framework/picking/picking_plugin.hpp"
#include "app_framework/render/render_layers.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework/window/window.hpp"

namespace {

using namespace app_framework;
using picking::HoverMap;
using picking::PickingInteraction;
using picking::PointerId;

// With the eye at z = 10 and the near plane 0.1 in front of it, the centre ray starts at z = 9.9,
// not at the eye.
TEST(PickingRays, ARayLeavesTheNearPlaneThroughTheCursor) {
  const picking::ViewportRect viewport{{0, 0}, {200, 100}};
  const Eigen::Affine3f eye(Eigen::Translation3f(0, 0, 10));
  render::Projection perspective;  // fov π/4, near 0.1
  const auto centre = picking::viewport_ray(perspective, eye, viewport, {100, 50});
  ASSERT_TRUE(centre);
  EXPECT_TRUE(centre->origin.isApprox(Eigen::Vector3f(0, 0, 9.9f), 1e-5f));
  EXPECT_TRUE(centre->direction.isApprox(Eigen::Vector3f(0, 0, -1), 1e-5f));
  // The top edge of the picture lies half the field of view above the axis.
  const auto top = picking::viewport_ray(perspective, eye, viewport, {100, 0});
  ASSERT_TRUE(top);
  // The camera looks down −Z, so the angle above its axis is y over −z; row 0 is the top, so y
  // must be positive.
  EXPECT_NEAR(std::atan2(top->direction.y(), -top->direction.z()), std::numbers::pi_v<float> / 8, 1e-5f);

  // One pixel is 0.5 world units here: the cursor is 50 pixels right of the centre, so the ray
  // starts 50 · 0.5 = 25 units to the side, and at z = 10 because near is 0. Its direction stays
  // parallel to the axis.
  render::Projection ortho{render::OrthographicProjection{.scale = 0.5f, .near = 0, .far = 100}};
  const auto right = picking::viewport_ray(ortho, eye, viewport, {150, 50});
  ASSERT_TRUE(right);
  EXPECT_TRUE(right->origin.isApprox(Eigen::Vector3f(50 * 0.5f, 0, 10), 1e-5f)) << right->origin.transpose();
  EXPECT_TRUE(right->direction.isApprox(Eigen::Vector3f(0, 0, -1), 1e-5f));

  // x = 200 equals the width, so the right edge itself already counts as outside.
  EXPECT_FALSE(picking::viewport_ray(perspective, eye, viewport, {200, 50})) << "outside the viewport";
}

TEST(PickingRays, ARayMeetsTheNearestTriangleOfAPlacedMesh) {
  // The three numbers are half sizes: the faces lie at ±0.5, which gives the 10 − 0.5 = 9.5 of the
  // first case.
  const mesh::Mesh cube = mesh::cuboid({0.5f, 0.5f, 0.5f});
  const picking::Ray3d down_z{{0, 0, 10}, {0, 0, -1}};
  struct Case {
    const char* what;
    Eigen::Affine3f placed;
    picking::Ray3d ray;
    std::optional<float> distance;
    Eigen::Vector3f normal;
  };
  // In the second case scaling applies before the move: the face at 0.5 goes to 0.5 · 4 + 2 = 4,
  // hence a distance of 10 − 4 = 6. In the last case the ray starts inside the cube and the
  // expected normal is −X, against the ray, although that face looks towards +X from outside.
  const Case cases[] = {
      {"at the origin", Eigen::Affine3f::Identity(), down_z, 9.5f, {0, 0, 1}},
      {"moved and scaled",
       Eigen::Affine3f(Eigen::Translation3f(0, 0, 2)) * Eigen::Scaling(Eigen::Vector3f(1, 1, 4)), down_z, 6.0f,
       {0, 0, 1}},
      {"beside the ray", Eigen::Affine3f(Eigen::Translation3f(2, 0, 0)), down_z, std::nullopt, {}},
      {"behind the ray", Eigen::Affine3f(Eigen::Translation3f(0, 0, 20)), down_z, std::nullopt, {}},
      {"from inside: the far side", Eigen::Affine3f::Identity(), {{0, 0, 0}, {1, 0, 0}}, 0.5f, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto hit = picking::ray_mesh_intersection(c.ray, cube, c.placed);
    // Leaves the test on a mismatch; otherwise a hit where none was expected would go on to
    // dereference an empty distance.
    ASSERT_EQ(hit.has_value(), c.distance.has_value()) << c.what;
    if (!hit) continue;
    EXPECT_NEAR(hit->distance, *c.distance, 1e-5f) << c.what;
    EXPECT_TRUE(hit->position.isApprox(c.ray.origin + *c.distance * c.ray.direction, 1e-5f)) << c.what;
    EXPECT_TRUE(hit->normal.isApprox(c.normal, 1e-5f)) << c.what << ": " << hit->normal.transpose();
  }
  mesh::Mesh broken = cube;
  broken.indices = std::vector<std::uint32_t>{0, 1, 999};
  EXPECT_FALSE(picking::ray_mesh_intersection(down_z, broken, Eigen::Affine3f::Identity()))
      << "a triangle naming a missing vertex is skipped";
}

/// A 200×100 window, a camera at z = 10 looking down −Z at it and cubes on the axis.
struct PickingApp {
  app::App app;
  ecs::Entity window;
  ecs::Entity camera;
  asset::Handle<mesh::Mesh> cube;

  // The plug-ins come first, since the mesh assets used at the end are looked up and not created
  // here; the window comes before the camera, which names it as its target.
  PickingApp() {
    app.add_plugins(transform::TransformPlugin{});
    app.add_plugins(input::InputPlugin{});
    app.add_plugins(mesh::MeshPlugin{});
    app.add_plugins(picking::MeshPickingPlugin{});
    window::Window w;
    w.resolution = window::WindowResolution::logical(200, 100);
    window = app.world().spawn(w, window::PrimaryWindow{});
    render::Camera c;
    c.target = render::WindowTarget{window};
    camera = app.world().spawn(c, transform::Transform::from_xyz(0, 0, 10));
    cube = app.world().resource<asset::Assets<mesh::Mesh>>().add(mesh::cuboid({0.5f, 0.5f, 0.5f}));
  }
  ecs::Entity spawn_cube(float x, float z) {
    return app.world().spawn(mesh::Mesh3d{cube}, transform::Transform::from_xyz(x, 0, z));
  }
  // Writes the position, in logical pixels, into the window component itself; an empty value means
  // the cursor is in no window.
  void cursor(std::optional<window::CursorPosition> at) {
    app.world().get_mut<window::Window>(window).value()->cursor_position = at;
  }
  void button(input::ButtonState state) {
    app.world().resource<ecs::Messages<input::MouseButtonInput>>().write({input::MouseButton::Left, state, window});
  }
  // Needs an update before it, as at() fails for a pointer with no entry. The map is ordered by
  // entity, so begin() is the lowest entity and not the nearest one.
  const std::map<ecs::Entity, picking::HitData>& hovered() {
    return app.world().resource<HoverMap>().pointers.at(PointerId::mouse());
  }
};

TEST(MeshPicking, TheMousePointerIsSpawnedAtStartupForObserversOfNewPointers) {
  PickingApp t;
  int added = 0;
  // Must be in place before the first update, as the pointer is spawned during startup.
  ecs::add_observer<ecs::OnAdd<PointerId>>(t.app.world(),
                                           [&](const ecs::Trigger<ecs::OnAdd<PointerId>>&, ecs::Commands&) { ++added; });
  t.app.update();
  t.app.update();
  EXPECT_EQ(added, 1);
  const auto pointers = ecs::query<std::tuple<PointerId, picking::PointerLocation>>(t.app.world()).items();
  ASSERT_EQ(pointers.size(), 1u);
  EXPECT_EQ(std::get<0>(pointers.front()), PointerId::mouse());
  EXPECT_FALSE(std::get<1>(pointers.front()).location) << "the cursor is in no window";
}

TEST(MeshPicking, TheNearestOfTwoMeshesOnTheRayIsHit) {
  PickingApp t;
  const ecs::Entity far = t.spawn_cube(0, 0);
  const ecs::Entity near = t.spawn_cube(0, 2);
  t.app.update();  // places them
  t.cursor(window::CursorPosition{100, 50});
  t.app.update();
  ASSERT_EQ(t.hovered().size(), 1u);
  const auto& [entity, hit] = *t.hovered().begin();
  EXPECT_EQ(entity, near);
  EXPECT_NE(entity, far);
  EXPECT_EQ(hit.camera, t.camera);
  // Depth counts from the start of the ray, so it is 7.4; from the eye at z = 10 it would be 7.5.
  EXPECT_NEAR(hit.depth, 9.9f - 2.5f, 1e-4f) << "from the near plane to the near cube's face";
  ASSERT_TRUE(hit.position);
  EXPECT_TRUE(hit.position->isApprox(Eigen::Vector3f(0, 0, 2.5f), 1e-4f));
}

TEST(MeshPicking, AMeshOnALayerTheCameraDoesNotSeeIsNotHit) {
  PickingApp t;
  const ecs::Entity far = t.spawn_cube(0, 0);
  const ecs::Entity near = t.spawn_cube(0, 2);
  // Takes the nearer cube off layer 0. The other cube has no layers component and counts as being
  // on layer 0.
  t.app.world().insert(near, render::RenderLayers::layer(1));
  t.app.update();
  t.cursor(window::CursorPosition{100, 50});
  t.app.update();
  ASSERT_EQ(t.hovered().size(), 1u);
  EXPECT_EQ(t.hovered().begin()->first, far) << "the camera sees layer 0 only";
  t.app.world().insert(t.camera, render::RenderLayers::from_layers({0, 1}));
  t.app.update();
  EXPECT_EQ(t.hovered().begin()->first, near);
  t.app.world().insert(t.camera, render::RenderLayers::layer(2));
  t.app.update();
  EXPECT_TRUE(t.hovered().empty());
}

// Sets draw order against distance. The fixture's camera hits the cube at z = 2 at a depth of 7.4;
// the overlay sees layer 1 alone and hits the other cube at 9.4. A choice by depth across cameras
// would pick the first.
TEST(MeshPicking, ACameraDrawnLaterWinsOverTheNearerHitOfOneDrawnBefore) {
  PickingApp t;
  t.spawn_cube(0, 2);
  const ecs::Entity behind = t.spawn_cube(0, 0);
  t.app.world().insert(behind, render::RenderLayers::layer(1));
  render::Camera overlay;
  overlay.target = render::WindowTarget{t.window};
  overlay.order = 1;
  const ecs::Entity top = t.app.world().spawn(overlay, transform::Transform::from_xyz(0, 0, 10),
                                              render::RenderLayers::layer(1));
  t.app.update();
  t.cursor(window::CursorPosition{100, 50});
  t.app.update();
  ASSERT_EQ(t.hovered().size(), 1u);
  EXPECT_EQ(t.hovered().begin()->first, behind);
  EXPECT_EQ(t.hovered().begin()->second.camera, top);
}

TEST(MeshPicking, OnlyACameraWhoseViewportHoldsTheCursorCastsAndItsViewportShapesTheRay) {
  PickingApp t;
  // Physical pixels are twice the logical ones; the camera draws in the right half.
  auto& w = *t.app.world().get_mut<window::Window>(t.window).value();
  // Size and scale double together, so the window stays 200×100 in logical pixels, the unit of the
  // cursor.
  w.resolution.physical_width = 400;
  w.resolution.physical_height = 200;
  w.resolution.base_scale_factor = 2;
  // In physical pixels: x from 200 to 400 is 100 to 200 in logical ones, a 100×100 square centred
  // on (150, 50).
  t.app.world().get_mut<render::Camera>(t.camera).value()->viewport = render::Viewport{200, 0, 200, 200};
  const ecs::Entity cube = t.spawn_cube(0, 0);
  t.app.update();
  t.cursor(window::CursorPosition{50, 50});  // the left half
  t.app.update();
  EXPECT_TRUE(t.hovered().empty());
  // Measured against the whole window, this cursor would aim about 4 units to the right at the
  // cube's depth (0.5 · 2 · tan(π/8) · 10) and miss it.
  t.cursor(window::CursorPosition{150, 50});  // the right half's centre
  t.app.update();
  ASSERT_EQ(t.hovered().size(), 1u);
  EXPECT_EQ(t.hovered().begin()->first, cube);
  t.app.world().get_mut<render::Camera>(t.camera).value()->is_active = false;
  t.app.update();
  EXPECT_TRUE(t.hovered().empty()) << "an inactive camera casts nothing";
}

TEST(MeshPicking, AScriptedCursorPathGivesOverPressReleaseClickOutInOrderOnceEach) {
  PickingApp t;
  const ecs::Entity cube = t.spawn_cube(0, 0);
  std::vector<std::string> seen;
  // Attaches an observer for one event kind to the cube. The kind cannot be deduced from the
  // arguments, hence the explicit operator() calls below.
  auto record = [&]<class E>(const char* name) {
    ecs::observe<picking::Pointer<E>>(t.app.world(), cube,
                                      [&seen, name](const ecs::Trigger<picking::Pointer<E>>& trigger, ecs::Commands&) {
                                        EXPECT_EQ(trigger.event.target, *trigger.target);
                                        EXPECT_EQ(trigger.event.pointer_id, PointerId::mouse());
                                        seen.push_back(name);
                                      });
  };
  record.operator()<picking::Over>("over");
  record.operator()<picking::Out>("out");
  record.operator()<picking::Press>("press");
  record.operator()<picking::Release>("release");
  record.operator()<picking::Click>("click");
  auto interaction = [&] {
    // A cube without the component counts as None.
    const PickingInteraction* state = t.app.world().get<PickingInteraction>(cube);
    return state ? *state : PickingInteraction::None;
  };
  using enum input::ButtonState;
  struct Step {
    std::optional<window::CursorPosition> cursor;
    std::optional<input::ButtonState> button;
    std::vector<std::string> events;
    PickingInteraction state;
  };
  // Each step goes on from the state the one before left. The cube covers about 6 pixels to each
  // side of the centre (0.5 / (9.5 · tan(π/8)) · 50), so the moves to (101, 50) and (102, 51) stay
  // on it and give no new over.
  const std::vector<Step> path = {
      {window::CursorPosition{10, 10}, {}, {}, PickingInteraction::None},          // beside the cube
      {window::CursorPosition{100, 50}, {}, {"over"}, PickingInteraction::Hovered},  // onto it
      {window::CursorPosition{101, 50}, {}, {}, PickingInteraction::Hovered},
      {window::CursorPosition{101, 50}, Pressed, {"press"}, PickingInteraction::Pressed},
      {window::CursorPosition{102, 51}, {}, {}, PickingInteraction::Pressed},
      {window::CursorPosition{102, 51}, Released, {"release", "click"}, PickingInteraction::Hovered},
      {window::CursorPosition{10, 10}, {}, {"out"}, PickingInteraction::None},  // off again
      {std::nullopt, {}, {}, PickingInteraction::None},                          // out of the window
  };
  t.app.update();
  for (std::size_t i = 0; i < path.size(); ++i) {
    seen.clear();
    t.cursor(path[i].cursor);
    if (path[i].button) t.button(*path[i].button);
    t.app.update();
    EXPECT_EQ(seen, path[i].events) << "step " << i;
    EXPECT_EQ(interaction(), path[i].state) << "step " << i;
    if (i == 5) {
      const auto clicks = t.app.world().resource<ecs::Messages<picking::Pointer<picking::Click>>>().all();
      ASSERT_EQ(clicks.size(), 1u);
      EXPECT_EQ(clicks.front()->event.button, picking::PointerButton::Primary);
      EXPECT_EQ(clicks.front()->pointer_location, (picking::Location{t.window, {102, 51}}));
      EXPECT_EQ(clicks.front()->hit.camera, t.camera) << "the envelope carries the hit";
      // From the near plane to the face at z = 0.5 along a ray through clip (0.02, −0.02):
      // direction ∝ (0.02·tan(π/8)·2, −0.02·tan(π/8), −1).
      const float t8 = std::tan(std::numbers::pi_v<float> / 8);
      // Length of the ray per unit of depth. The cursor is 2 pixels right and 1 down, which is
      // 2/100 and 1/50 in clip units. The slant adds about 0.0016 to 9.4, and the tolerance of
      // 0.0001 is fine enough to notice if it were left out.
      const float stretch = Eigen::Vector3f(0.02f * t8 * 2, -0.02f * t8, -1).norm();
      EXPECT_NEAR(clicks.front()->hit.depth, (9.9f - 0.5f) * stretch, 1e-4f);
    }
  }
  // The same events went out as messages, one of each, aimed at the cube.
  auto count = [&]<class E>() {
    const auto all = t.app.world().resource<ecs::Messages<picking::Pointer<E>>>().all();
    for (const auto* m : all) EXPECT_EQ(m->target, cube);
    return all.size();
  };
  EXPECT_EQ(count.operator()<picking::Out>(), 1u) << "the last message is still in its two frames";
}

TEST(MeshPicking, AReleaseAwayFromWhereThePressBeganIsNoClick) {
  PickingApp t;
  const ecs::Entity left = t.spawn_cube(-2, 0);
  const ecs::Entity centre = t.spawn_cube(0, 0);
  t.app.update();
  t.cursor(window::CursorPosition{100, 50});
  t.button(input::ButtonState::Pressed);
  t.app.update();
  ASSERT_EQ(t.app.world().resource<ecs::Messages<picking::Pointer<picking::Press>>>().all().size(), 1u);
  // Drag onto the left cube (x = −2 at depth 10: 2 / (10·tan(π/8)) of the half height).
  const float x = 100 - 50 * 2 / (10 * std::tan(std::numbers::pi_v<float> / 8));
  // About 75.9: at depth 10, 2 units are 24.1 pixels.
  t.cursor(window::CursorPosition{x, 50});
  t.app.update();
  ASSERT_EQ(t.hovered().begin()->first, left);
  t.button(input::ButtonState::Released);
  t.app.update();
  const auto releases = t.app.world().resource<ecs::Messages<picking::Pointer<picking::Release>>>().all();
  ASSERT_EQ(releases.size(), 1u);
  EXPECT_EQ(releases.front()->target, left);
  EXPECT_TRUE(t.app.world().resource<ecs::Messages<picking::Pointer<picking::Click>>>().all().empty());
  // The cube that was pressed is reset too, though the release went to the other one.
  EXPECT_EQ(*t.app.world().get<PickingInteraction>(centre), PickingInteraction::None);
}

}  // namespace
