// The service side of the gizmos: the recorded shapes drawn into the framework's
// default gizmo buffer every frame, and the settings commands applied to the shell.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app_framework/gizmos/config.hpp"
#include "app_framework/gizmos/gizmo_buffer.hpp"
#include "support/fault_of.hpp"
#include "tarven_render/gizmos/draw_gizmos.hpp"
#include "tarven_render/gizmos/gizmos_commands.hpp"
#include "tarvenapp/gizmos/gizmos_settings.hpp"

namespace tarven_render::gizmos {
namespace {

namespace af = app_framework;
using af::gizmos::GizmoSegment;
using Eigen::Quaternionf;
using Eigen::Vector3f;
using DefaultGizmos = af::gizmos::Gizmos<af::gizmos::DefaultGizmoConfigGroup>;

const LinearRgba kRed{1.0f, 0.0f, 0.0f, 1.0f};

/// The segments one service frame draws for `gizmos`.
std::vector<GizmoSegment> drawn(GizmosCommands gizmos) {
  // Goes through the service's steps in a fresh world: applying the commands stores them as a
  // resource, and draw_gizmos turns them into segments in the buffer. The buffer starts empty, so
  // the result holds nothing but the shapes of gizmos.
  af::ecs::World world;
  world.insert_resource(DefaultGizmos{});
  std::move(gizmos).apply(world);
  draw_gizmos(world);
  return world.resource<DefaultGizmos>().segments();
}

TEST(DrawGizmos, ACuboidIsItsTwelveEdgesAtThePlacedCorners) {
  GizmosCommands gizmos;
  // A quarter turn about Z maps the half sizes (1, 0.5, 0.25) to the extents (0.5, 1, 0.25).
  const Quaternionf quarter(Eigen::AngleAxisf(std::acos(-1.0f) / 2, Vector3f::UnitZ()));
  // The sizes are full lengths, halved around the centre: the corners lie at z = 1 ± 0.25, that is
  // 0.75 and 1.25.
  gizmos.draw_cuboid({2.0f, 1.0f, 0.5f}, {0.0f, 0.0f, 1.0f}, quarter, kRed);
  const auto segments = drawn(std::move(gizmos));
  ASSERT_EQ(segments.size(), 12u);
  for (const GizmoSegment& s : segments) {
    for (const Vector3f& end : {s.start, s.end}) {
      // Taking abs folds the corners onto one, so the loop needs no assumption about the order of
      // the edges.
      EXPECT_NEAR(std::abs(end.x()), 0.5f, 1e-6f);
      EXPECT_NEAR(std::abs(end.y()), 1.0f, 1e-6f);
      EXPECT_NEAR(std::abs(end.z() - 1.0f), 0.25f, 1e-6f);
    }
    // An edge runs along one axis: its ends differ in one coordinate.
    EXPECT_EQ(((s.end - s.start).array().abs() > 1e-6f).count(), 1);
    EXPECT_EQ(s.start_color, kRed);
  }
}

TEST(DrawGizmos, AnIdentityCylinderStandsAlongWorldZ) {
  GizmosCommands gizmos;
  // The first argument is half the height: 0.5 gives a body from z = -0.5 to 0.5. The radius of
  // 0.2 is measured from the axis at x = 1.
  gizmos.draw_cylinder(0.5f, 0.2f, {1.0f, 0.0f, 0.0f}, Quaternionf::Identity(), kRed);
  const auto segments = drawn(std::move(gizmos));
  ASSERT_FALSE(segments.empty());
  // Both start beyond the opposite end, so the first point replaces them and the range comes from
  // the segments alone.
  float lowest = 1.0f, highest = -1.0f;
  for (const GizmoSegment& s : segments) {
    for (const Vector3f& end : {s.start, s.end}) {
      EXPECT_NEAR(std::hypot(end.x() - 1.0f, end.y()), 0.2f, 1e-5f);
      lowest = std::min(lowest, end.z());
      highest = std::max(highest, end.z());
    }
  }
  EXPECT_NEAR(lowest, -0.5f, 1e-6f);
  EXPECT_NEAR(highest, 0.5f, 1e-6f);
}

TEST(DrawGizmos, LinesRaysRectanglesAndGridsLandWhereTheyWereRecorded) {
  struct Case {
    const char* name;
    std::function<void(GizmosCommands&)> call;
    std::size_t segments;
    Vector3f first_start, first_end;
  };
  // The expected ends belong to the first segment drawn, so the order within a shape matters too:
  // the 2 by 1 rectangle has to begin at its corner (-1, -0.5).
  const Case cases[] = {
      {"line from start to end", [](auto& g) { g.draw_line({1, 2, 3}, {4, 5, 6}, kRed); }, 1, {1, 2, 3}, {4, 5, 6}},
      {"ray from start to start + vector", [](auto& g) { g.draw_ray({1, 2, 3}, {0, 0, 2}, kRed); }, 1, {1, 2, 3}, {1, 2, 5}},
      {"rectangle: closed outline in the local XY plane",
       [](auto& g) { g.draw_rect(2, 1, {0, 0, 1}, Quaternionf::Identity(), kRed); }, 4, {-1, -0.5f, 1}, {1, -0.5f, 1}},
      // 2 × 2 × 2 cells of 1 without outer edges: the only inner coordinate of each axis
      // is the centre, so one line of length 2 runs along each axis through it.
      {"grid: inner lines of 2 × 2 × 2 cells centred on the position",
       [](auto& g) { g.draw_grid(2, 2, 2, {1, 1, 1}, {5, 0, 0}, Quaternionf::Identity(), kRed); }, 3,
       {4, 0, 0}, {6, 0, 0}},
  };
  for (const Case& c : cases) {
    GizmosCommands gizmos;
    c.call(gizmos);
    const auto segments = drawn(std::move(gizmos));
    // ASSERT and not EXPECT, as segments[0] is read next and would be out of range for an empty
    // result.
    ASSERT_EQ(segments.size(), c.segments) << c.name;
    EXPECT_TRUE(segments[0].start.isApprox(c.first_start, 1e-6f)) << c.name;
    EXPECT_TRUE(segments[0].end.isApprox(c.first_end, 1e-6f)) << c.name;
  }
}

TEST(DrawGizmos, AxesAreRedGreenAndBlueArrowsAlongTheRotatedAxesWithTenthHeads) {
  GizmosCommands gizmos;
  const Quaternionf quarter(Eigen::AngleAxisf(std::acos(-1.0f) / 2, Vector3f::UnitZ()));
  gizmos.draw_axes({1, 1, 1}, quarter, 2.0f);
  const auto segments = drawn(std::move(gizmos));
  // Each arrow: its shaft, then four head lines.
  ASSERT_EQ(segments.size(), 15u);
  // The quarter turn takes X to Y and Y to -X and leaves Z. With length 2 from (1, 1, 1) the X tip
  // is (1, 1 + 2, 1) = (1, 3, 1) and the Y tip is (1 - 2, 1, 1) = (-1, 1, 1).
  const Vector3f tips[] = {{1, 3, 1}, {-1, 1, 1}, {1, 1, 3}};
  // sRGB green 128/255 is linear ((128/255 + 0.055) / 1.055)^2.4 ≈ 0.21586.
  const LinearRgba colors[] = {{1, 0, 0, 1}, {0, 0.21586f, 0, 1}, {0, 0, 1, 1}};
  for (int axis = 0; axis < 3; ++axis) {
    // Five segments belong to an arrow, so the shafts are at 0, 5 and 10 and the first head lines
    // at 1, 6 and 11.
    const GizmoSegment& shaft = segments[5 * axis];
    EXPECT_TRUE(shaft.start.isApprox(Vector3f(1, 1, 1))) << axis;
    EXPECT_TRUE(shaft.end.isApprox(tips[axis], 1e-6f)) << axis;
    // Green gets a tolerance because its expected value is rounded; red and blue are exactly 0 or
    // 1 and are compared as such.
    EXPECT_NEAR(shaft.start_color.g, colors[axis].g, 1e-5f) << axis;
    EXPECT_EQ(shaft.start_color.r, colors[axis].r) << axis;
    EXPECT_EQ(shaft.start_color.b, colors[axis].b) << axis;
    // A head line of length 0.2 (a tenth of 2) from the tip.
    const GizmoSegment& head = segments[5 * axis + 1];
    EXPECT_TRUE(head.start.isApprox(tips[axis], 1e-6f));
    EXPECT_NEAR((head.end - head.start).norm(), 0.2f, 1e-6f) << axis;
  }
}

TEST(DrawGizmos, TheListIsDrawnAgainEveryFrameUntilReplaced) {
  af::ecs::World world;
  world.insert_resource(DefaultGizmos{});
  GizmosCommands gizmos;
  gizmos.draw_line({0, 0, 0}, {1, 0, 0}, kRed);
  std::move(gizmos).apply(world);
  // Without the clear the segments would add up to 1, 2 and 3 over the frames; with it, a count of
  // 1 shows that the line is drawn anew.
  for (int frame = 0; frame < 3; ++frame) {
    world.resource<DefaultGizmos>().clear();  // as the framework does at the start of a frame
    draw_gizmos(world);
    EXPECT_EQ(world.resource<DefaultGizmos>().segments().size(), 1u) << frame;
  }
  EXPECT_EQ(world.resource<GizmosCommands>().draws.size(), 1u);
}

TEST(DrawGizmos, AServiceWithoutItsResourcesIsBroken) {
  // Each world lacks one of the two resources, which shows that both are required even when there
  // is nothing to draw.
  af::ecs::World without_buffer;
  without_buffer.insert_resource(GizmosCommands{});
  EXPECT_EQ(testing::fault_of([&] { draw_gizmos(without_buffer); }), "Resource does not exist");
  af::ecs::World without_commands;
  without_commands.insert_resource(DefaultGizmos{});
  EXPECT_EQ(testing::fault_of([&] { draw_gizmos(without_commands); }), "Resource does not exist");
}

/// Gives `world` the shell's gizmo settings and the default gizmo group.
void add_settings(af::ecs::World& world) {
  world.insert_resource(tarvenapp::gizmos::GizmosSettings{});
  world.init_resource<af::gizmos::GizmoConfigStore>().insert(
      tarven_utils::type_name<af::gizmos::DefaultGizmoConfigGroup>(), af::gizmos::GizmoConfig{});
}

void apply_settings(af::ecs::World& world, GizmosCommands recorded) {
  // Applies the settings in recorded order and leaves the recorded shapes alone; recorded is taken
  // by value, so its elements may be moved from.
  for (GizmosSettingsCommand& setting : recorded.settings) std::move(setting).apply(world);
}

TEST(GizmosSettingsCommand, EachKindWritesItsSettingAndTheLaterOfTwoWins) {
  af::ecs::World world;
  add_settings(world);
  GizmosCommands gizmos;
  gizmos.set_draw_collider(true);
  gizmos.set_draw_convex_collider(true);
  gizmos.set_draw_joint(true);
  gizmos.set_draw_site(true);
  gizmos.set_collider_color({0.1f, 0.2f, 0.3f});
  gizmos.set_joint_color({0.4f, 0.5f, 0.6f, 0.7f});
  // 80 is above the largest width that is kept: the group's line_width ends up as 50.
  gizmos.set_line_width(80.0f);
  gizmos.set_joint_size(0.2f);
  gizmos.set_joint_size(0.4f);
  apply_settings(world, std::move(gizmos));
  // Starts from the defaults, so the comparison also catches a command that changes a setting it
  // does not name.
  tarvenapp::gizmos::GizmosSettings expected;
  expected.draw_collider = expected.draw_convex_collider = expected.draw_joint = expected.draw_site = true;
  expected.collider_color = {0.1f, 0.2f, 0.3f};
  expected.joint_color = {0.4f, 0.5f, 0.6f, 0.7f};
  expected.joint_size = 0.4f;
  EXPECT_EQ(world.resource<tarvenapp::gizmos::GizmosSettings>(), expected);
  // The width goes to the framework's store, not to the shell's settings, so the comparison above
  // does not cover it.
  EXPECT_EQ(world.resource<af::gizmos::GizmoConfigStore>().config<af::gizmos::DefaultGizmoConfigGroup>().line_width,
            50.0f);
}

TEST(GizmosSettingsCommand, WithoutItsResourceItDoesNothing) {
  af::ecs::World world;
  GizmosCommands gizmos;
  gizmos.set_draw_joint(true);
  gizmos.set_line_width(3.0f);
  apply_settings(world, std::move(gizmos));
  // The commands are dropped without creating the resource they would have written to.
  EXPECT_FALSE(world.contains_resource<tarvenapp::gizmos::GizmosSettings>());
  EXPECT_FALSE(world.contains_resource<af::gizmos::GizmoConfigStore>());
}

}  // namespace
}  // namespace tarven_render::gizmos
