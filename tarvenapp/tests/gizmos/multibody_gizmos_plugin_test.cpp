// The gizmo plug-in in an app that spawns the humanoid: its resources, and every marker
// system wired into the frame.

#include "tarvenapp/gizmos/multibody_gizmos_plugin.hpp"

#include <gtest/gtest.h>

#include "app_framework/gizmos/gizmo_plugin.hpp"
#include "app_framework/transform/propagate.hpp"
#include "support/gizmo_app.hpp"
#include "tarvenapp_testing/spawn_app.hpp"

namespace tarvenapp_test {

using namespace tarvenapp_testing;
namespace {

using tarvenapp::gizmos::GizmosSettings;

/// The humanoid spawned with its markers, the transforms propagated, and the gizmo
/// plug-ins added after the settings were already there with the world axes on.
struct SpawnedGizmoApp : SpawnApp {
  SpawnedGizmoApp() {
    world().resource<GizmosSettings>().draw_axes = true;
    app.add_plugins(app_framework::transform::TransformPlugin{});
    app.add_plugins(app_framework::gizmos::GizmoPlugin{});
    app.add_plugins(tarvenapp::gizmos::MultibodyGizmosPlugin{});
    spawn(humanoid_model());
    app.update();
  }
  GizmosSettings& settings() { return world().resource<GizmosSettings>(); }
  std::vector<GizmoSegment> segments(const LinearRgba& color) {
    app.update();
    return in_color(
        world().resource<app_framework::gizmos::Gizmos<app_framework::gizmos::DefaultGizmoConfigGroup>>().segments(),
        color);
  }
};

TEST(MultibodyGizmosPlugin, KeepsSettingsThatArePresentAndAddsAnEmptyCache) {
  SpawnedGizmoApp g;
  EXPECT_TRUE(g.settings().draw_axes);
  EXPECT_EQ(g.segments(linear_of({1, 0, 0, 1})).size(), 5u) << "the X axis arrow";
  const auto& cache = g.world().resource<tarvenapp::gizmos::DrawGizmosCache>();
  EXPECT_TRUE(cache.paired_colliders.empty());
  EXPECT_TRUE(cache.plane_paired_colliders.empty());
}

TEST(MultibodyGizmosPlugin, DrawsTheSpawnedCollidersAndJointsOnceSwitchedOn) {
  SpawnedGizmoApp g;
  g.settings().draw_axes = false;
  const LinearRgba collider = linear_of({g.settings().collider_color[0], g.settings().collider_color[1],
                                         g.settings().collider_color[2], 1.0f});
  const LinearRgba joint = linear_of(g.settings().joint_color);
  EXPECT_TRUE(g.segments(collider).empty());
  EXPECT_TRUE(g.segments(joint).empty());
  g.settings().draw_collider = true;
  g.settings().draw_joint = true;
  EXPECT_FALSE(g.segments(collider).empty());
  // The humanoid's thirteen hinges, one arrow each.
  EXPECT_EQ(arrow_shafts(g.segments(joint)).size(), 13u);
}

}  // namespace
}  // namespace tarvenapp_test
