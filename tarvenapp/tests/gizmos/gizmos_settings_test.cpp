// The gizmo settings' defaults and the setters of the render service's gizmo command.

#include "tarvenapp/gizmos/gizmos_settings.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app_framework/app/app.hpp"
#include "app_framework/gizmos/config.hpp"
#include "tarvenapp/gizmos/gizmos_setter.hpp"

namespace tarvenapp::gizmos {
namespace {

namespace afg = app_framework::gizmos;

// The float checks below use exact equality, so each default must be the very same float as the
// literal or quotient written here, not merely a close one.
TEST(GizmosSettings, DefaultsDrawNothingWithTheDocumentedColoursAndSizes) {
  const GizmosSettings s;
  // The switches are listed by hand, so one added to the settings is checked only once it is added
  // here too.
  for (const bool on : {s.draw_axes, s.draw_collider, s.draw_static_collider, s.draw_convex_collider, s.draw_joint,
                        s.draw_hierarchy, s.draw_contacts, s.draw_init_bound, s.draw_collider_aabb,
                        s.draw_bounding_volume, s.draw_bvh, s.draw_bp_grid, s.draw_velocity, s.draw_site,
                        s.draw_camera_frustum})
    EXPECT_FALSE(on);
  EXPECT_EQ(s.joint_size, 1.0f);
  EXPECT_EQ(s.contact_force_scale, 0.1f);
  EXPECT_EQ(s.frustum_depth_percent, 1.0f);
  EXPECT_EQ(s.joint_color, (Rgba{1, 1, 0, 1}));
  EXPECT_EQ(s.bv_color, (Rgba{0, 1, 1, 1}));
  EXPECT_EQ(s.contact_force_color, (Rgba{0, 0, 1, 1}));
  EXPECT_EQ(s.frustum_color, (Rgba{0, 1, 1, 1}));
  // The green channel is the float quotient 128/255, about 0.502; a default written as a rounded
  // decimal could fail the exact comparison.
  EXPECT_EQ(s.collider_color, (Rgb{0, 128.0f / 255.0f, 0}));
  EXPECT_EQ(s.static_collider_color, (Rgb{0.991f, 0.199f, 0.292f}));
}

/// A world with default settings and a default gizmo group of width 2.
struct GizmoWorld {
  app_framework::ecs::World world;
  GizmoWorld() {
    world.insert_resource(GizmosSettings{});
    afg::GizmoConfigStore store;
    // The key is the type's name, the entry that the typed lookup in line_width() relies on. The
    // test that leaves this entry out builds its own world.
    store.insert(tarven_utils::type_name<afg::DefaultGizmoConfigGroup>(), afg::GizmoConfig{});
    world.insert_resource(std::move(store));
  }
  const GizmosSettings& settings() { return world.resource<GizmosSettings>(); }
  float line_width() { return world.resource<afg::GizmoConfigStore>().config<afg::DefaultGizmoConfigGroup>().line_width; }
};

// One setter and the change it should make. The test applies the change to freshly built defaults,
// and the name becomes the test's suffix, so it must be unique and hold only letters, digits or
// underscores.
struct SetterCase {
  const char* name;
  GizmosSetter setter;
  std::function<void(GizmosSettings&)> expected_change;
};

class GizmosSetters : public testing::TestWithParam<SetterCase> {};

// Comparing the whole struct, not just the changed field, also catches a setter that writes to a
// second field. The line width lives in another resource and is checked separately.
TEST_P(GizmosSetters, ChangeExactlyTheirField) {
  GizmoWorld g;
  apply_gizmos_setter(g.world, GetParam().setter);
  GizmosSettings expected;
  GetParam().expected_change(expected);
  EXPECT_EQ(g.settings(), expected);
  EXPECT_EQ(g.line_width(), 2.0f);
}

// Every value differs from its default, since a setter that did nothing would otherwise pass: the
// joint size goes from 1.0 to 0.25, for example. The colour channels differ from one another, so
// swapped channels fail too.
INSTANTIATE_TEST_SUITE_P(
    Variants, GizmosSetters,
    testing::Values(SetterCase{"DrawCollider", SetDrawCollider{true}, [](GizmosSettings& s) { s.draw_collider = true; }},
                    SetterCase{"DrawConvexCollider", SetDrawConvexCollider{true},
                               [](GizmosSettings& s) { s.draw_convex_collider = true; }},
                    SetterCase{"DrawJoint", SetDrawJoint{true}, [](GizmosSettings& s) { s.draw_joint = true; }},
                    SetterCase{"DrawSite", SetDrawSite{true}, [](GizmosSettings& s) { s.draw_site = true; }},
                    SetterCase{"ColliderColor", SetColliderColor{{0.1f, 0.2f, 0.3f}},
                               [](GizmosSettings& s) { s.collider_color = {0.1f, 0.2f, 0.3f}; }},
                    SetterCase{"JointColor", SetJointColor{{0.1f, 0.2f, 0.3f, 0.4f}},
                               [](GizmosSettings& s) { s.joint_color = {0.1f, 0.2f, 0.3f, 0.4f}; }},
                    SetterCase{"JointSize", SetJointSize{0.25f}, [](GizmosSettings& s) { s.joint_size = 0.25f; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GizmosSetters, TheLineWidthChangesOnlyTheDefaultGizmoGroup) {
  GizmoWorld g;
  // A second group under a plain string key starts at the same width of 2, which shows whether the
  // setter reaches beyond the default group.
  g.world.resource<afg::GizmoConfigStore>().insert("other", afg::GizmoConfig{});
  apply_gizmos_setter(g.world, SetLineWidth{5.0f});
  EXPECT_EQ(g.line_width(), 5.0f);
  EXPECT_EQ(g.world.resource<afg::GizmoConfigStore>().config("other").line_width, 2.0f);
  EXPECT_EQ(g.settings(), GizmosSettings{});
  // The index is zero-based, so this pins the line width as the seventh alternative; reordering
  // the alternatives before it breaks this check.
  EXPECT_EQ(GizmosSetter(SetLineWidth{}).index(), 6u);
}

// Covers both ways the line width can lack a target: no store at all, then a store without the
// default group.
TEST(GizmosSetters, WithoutTheirResourceTheyDoNothing) {
  app_framework::ecs::World world;
  EXPECT_NO_THROW(apply_gizmos_setter(world, SetDrawJoint{true}));
  EXPECT_NO_THROW(apply_gizmos_setter(world, SetLineWidth{5.0f}));
  world.insert_resource(afg::GizmoConfigStore{});  // no default group registered
  EXPECT_NO_THROW(apply_gizmos_setter(world, SetLineWidth{5.0f}));
  // The joint setter must not create the missing settings as a side effect.
  EXPECT_FALSE(world.contains_resource<GizmosSettings>());
}

}  // namespace
}  // namespace tarvenapp::gizmos
