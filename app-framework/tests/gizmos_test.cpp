/*
 * Checks debug line drawing from the buffer up to the render world. Shape calls on a GizmoBuffer
 * turn into line segments, which the tests count and compare with the surface they should lie on.
 * GizmoConfigStore holds a config for each registered group, and a group has its own Gizmos
 * resource for systems to draw into. On an update the plug-in carries the segments and config of
 * the groups to ExtractedGizmos in the render world. Drawings last for one frame, so a system has
 * to draw again to keep a line visible.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/system_param.hpp"
#include "app_framework/gizmos/gizmo_plugin.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "tarven_utils/fault.hpp"

namespace gizmos_test {
// An empty tag type: it stands for a second gizmo group, and its registered name is the key under
// which the group is found.
struct OverlayGroup {};
}  // namespace gizmos_test
TARVEN_TYPE_NAME(gizmos_test::OverlayGroup, "gizmos_test::OverlayGroup");

namespace {

using namespace app_framework;
using namespace app_framework::gizmos;
using Eigen::Vector3f;

constexpr LinearRgba red{1, 0, 0, 1};
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

/// The isometry turning +X to +Z about Y and moving by (1, 2, 3).
Eigen::Isometry3f placement() {
  // Each call multiplies on the right, so a local point is rotated first and then moved: (1, 0, 0)
  // turns to (0, 0, 1) and lands on (1, 2, 4).
  Eigen::Isometry3f iso = Eigen::Isometry3f::Identity();
  iso.translate(Vector3f(1, 2, 3));
  iso.rotate(Eigen::AngleAxisf(-std::numbers::pi_v<float> / 2, Vector3f::UnitY()));
  return iso;
}

TEST(GizmoBuffer, ANanPointBreaksAStripAndLinesComeFirst) {
  GizmoBuffer buffer;
  // The NaN in the third point ends one run and lets the next begin, so six points give three
  // segments instead of five.
  const std::vector<Vector3f> strip{{0, 0, 0}, {1, 0, 0}, {nan, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  buffer.linestrip(strip, red);
  buffer.line({5, 5, 5}, {6, 6, 6}, LinearRgba{0, 1, 0, 1});
  buffer.linestrip(std::vector<Vector3f>{{7, 0, 0}, {8, 0, 0}}, red);
  const std::vector<GizmoSegment> segments = buffer.segments();
  ASSERT_EQ(segments.size(), 5u) << "the line, 0–1, 2–3, 3–4 and 7–8: nothing across the NaN or between strips";
  EXPECT_EQ(segments[0].start, Vector3f(5, 5, 5));
  EXPECT_EQ(segments[0].end_color, (LinearRgba{0, 1, 0, 1}));
  const std::vector<std::pair<float, float>> expected{{0, 1}, {2, 3}, {3, 4}, {7, 8}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(segments[i + 1].start.x(), expected[i].first) << i;
    EXPECT_EQ(segments[i + 1].end.x(), expected[i].second) << i;
    EXPECT_EQ(segments[i + 1].start_color, red);
  }
  buffer.clear();
  EXPECT_TRUE(buffer.empty());
  EXPECT_TRUE(buffer.segments().empty());
}

/// Every segment end of `buffer` satisfies `on_shape` (given the point in the placement's frame).
template <class F>
::testing::AssertionResult ends_on(const GizmoBuffer& buffer, F on_shape) {
  // Undoing the placement lets the shape predicates be written for a shape at the origin along its
  // own axes.
  const Eigen::Isometry3f local_from_world = placement().inverse();
  for (const GizmoSegment& s : buffer.segments())
    for (const Vector3f& p : {s.start, s.end})
      if (!on_shape(Vector3f(local_from_world * p)))
        return ::testing::AssertionFailure() << "point " << (local_from_world * p).transpose() << " is off the shape";
  // A buffer without segments passes too, which is why the callers check the count separately.
  return ::testing::AssertionSuccess();
}

TEST(GizmoBuffer, WireShapesLieOnTheirSurfacesAtTheirPlacement) {
  const float eps = 1e-5f;
  {
    GizmoBuffer b;
    b.sphere(placement(), 0.5f, red, 16);
    EXPECT_EQ(b.segments().size(), 3u * 16u) << "three great circles";
    EXPECT_TRUE(ends_on(b, [&](const Vector3f& p) { return std::abs(p.norm() - 0.5f) < eps; }));
  }
  {
    GizmoBuffer b;
    b.cuboid({1, 2, 3}, placement(), red);
    EXPECT_EQ(b.segments().size(), 12u);
    EXPECT_TRUE(ends_on(b, [&](const Vector3f& p) {
      return (p.cwiseAbs() - Vector3f(1, 2, 3)).cwiseAbs().maxCoeff() < eps;  // every end is a corner
    }));
    // Corner ends alone would also allow diagonals, so the summed length is checked too: half
    // extents 1, 2 and 3 give edges of 2, 4 and 6, and 4 × 12 = 48.
    float total = 0;
    for (const GizmoSegment& s : b.segments()) total += (s.end - s.start).norm();
    EXPECT_NEAR(total, 4 * (2 + 4 + 6), 1e-4f) << "four edges along each axis";
  }
  {
    GizmoBuffer b;
    b.cylinder(0.5f, 1.0f, placement(), red, 5, 32);
    EXPECT_EQ(b.segments().size(), 2u * 32u + 5u) << "two rings and five sides";
    EXPECT_TRUE(ends_on(b, [&](const Vector3f& p) {
      return std::abs(std::hypot(p.x(), p.z()) - 0.5f) < eps && std::abs(std::abs(p.y()) - 1.0f) < eps;
    }));
  }
  {
    GizmoBuffer b;
    b.capsule(0.5f, 1.0f, placement(), red, 5, 32);
    // A cap arc covers a quarter circle, so it takes 32 / 4 = 8 of the ring's segments. The total
    // is 64 + 5 × 17 = 149.
    EXPECT_EQ(b.segments().size(), 2u * 32u + 5u * (1u + 2u * 8u)) << "rings, and per meridian a side and two arcs";
    EXPECT_TRUE(ends_on(b, [&](const Vector3f& p) {
      // The distance to the axis segment from (0, −1, 0) to (0, 1, 0) is the radius.
      const Vector3f nearest(0, std::clamp(p.y(), -1.0f, 1.0f), 0);
      // Beside the straight part the nearest axis point is at the same height; beyond it, clamping
      // picks the centre of the cap's sphere.
      return std::abs((p - nearest).norm() - 0.5f) < eps;
    }));
    // The distance check alone would accept caps that stop short, so the highest point is measured
    // as well: 1 + 0.5 = 1.5.
    float top = -1;
    for (const GizmoSegment& s : b.segments()) top = std::max(top, (placement().inverse() * s.end).y());
    EXPECT_NEAR(top, 1.5f, eps) << "the caps reach half length + radius";
  }
  {
    GizmoBuffer b;
    b.ellipse(placement(), {2.0f, 0.5f}, red, 24);
    EXPECT_EQ(b.segments().size(), 24u);
    EXPECT_TRUE(ends_on(b, [&](const Vector3f& p) {
      return std::abs(p.z()) < eps && std::abs(std::pow(p.x() / 2.0f, 2.0f) + std::pow(p.y() / 0.5f, 2.0f) - 1) < 1e-4f;
    }));
  }
}

TEST(GizmoBuffer, AnArrowHasAShaftAndAFourLineHeadATenthOfItsLength) {
  GizmoBuffer b;
  b.arrow({0, 0, 0}, {0, 0, 2}, red);
  const auto segments = b.segments();
  ASSERT_EQ(segments.size(), 5u);
  EXPECT_EQ(segments[0].end, Vector3f(0, 0, 2));
  // The four head lines start at the tip. For the shaft of length 2 each is 0.2 long, and at 45°
  // its z part is −0.2 / √2, about −0.141.
  for (std::size_t i = 1; i < 5; ++i) {
    EXPECT_EQ(segments[i].start, Vector3f(0, 0, 2));
    const Vector3f head = segments[i].end - segments[i].start;
    EXPECT_NEAR(head.norm(), 0.2f, 1e-6f);
    EXPECT_NEAR(head.z(), -0.2f / std::numbers::sqrt2_v<float>, 1e-6f) << "45° back along the shaft";
  }
  GizmoBuffer given;
  given.arrow({0, 0, 0}, {1, 0, 0}, red, 0.5f);
  EXPECT_NEAR((given.segments()[1].end - given.segments()[1].start).norm(), 0.5f, 1e-6f);
}

TEST(GizmoBuffer, GridLinesWithAndWithoutOuterEdges) {
  struct Case {
    // A count of zero cells flattens the grid: no lines run along that axis. With {1, 1, 1} and
    // outer edges, 2 × 2 lines along each of three axes give the 12 edges of a cube.
    Eigen::Vector3<std::uint32_t> cells;
    bool outer;
    std::size_t lines;
  };
  // One line along each axis per grid point of the other two axes: the inner points, or
  // all of them with the outer edges (2×3 cells: 2 + 1 inner lines, 4 + 3 with the edges).
  for (const Case& c : std::vector<Case>{{{2, 3, 0}, false, 1 + 2}, {{2, 3, 0}, true, 4 + 3},
                                         {{2, 2, 2}, false, 3}, {{1, 1, 1}, true, 12}}) {
    GizmoBuffer b;
    b.grid_3d(Eigen::Isometry3f::Identity(), c.cells, {1, 1, 1}, red, c.outer);
    EXPECT_EQ(b.segments().size(), c.lines) << c.cells.transpose() << (c.outer ? " with" : " without") << " outer edges";
  }
  GizmoBuffer b;
  b.grid(Eigen::Isometry3f::Identity(), {2, 2}, {0.5f, 0.5f}, red, true);
  for (const GizmoSegment& s : b.segments()) {
    EXPECT_EQ(s.start.z(), 0.0f);
    // The grid is centred on its placement: two cells of 0.5 span −0.5 to 0.5.
    EXPECT_LE(s.start.cwiseAbs().maxCoeff(), 0.5f);
    EXPECT_NEAR((s.end - s.start).norm(), 1.0f, 1e-6f) << "every line spans the grid";
  }
}

TEST(GizmoConfigStore, TheDefaultGroupAndNamedGroups) {
  app::App app;
  app.add_plugins(GizmoPlugin{});
  auto& store = app.world().resource<GizmoConfigStore>();
  EXPECT_EQ(store.config<DefaultGizmoConfigGroup>(), GizmoConfig{});
  EXPECT_EQ(GizmoConfig{}.line_style, GizmoLineStyle{SolidLine{}});
  // For a group not yet registered, find returns null while the typed lookup throws.
  EXPECT_EQ(store.find("gizmos_test::OverlayGroup"), nullptr);
  EXPECT_THROW(store.config<gizmos_test::OverlayGroup>(), tarven_utils::Fault);
  init_gizmo_group<gizmos_test::OverlayGroup>(app, GizmoConfig{true, 5.0f, -1.0f});
  init_gizmo_group<gizmos_test::OverlayGroup>(app, GizmoConfig{false, 1.0f, 0.0f});
  EXPECT_EQ(store.config("gizmos_test::OverlayGroup"), (GizmoConfig{true, 5.0f, -1.0f})) << "the first registration holds";
  EXPECT_TRUE(app.world().contains_resource<Gizmos<gizmos_test::OverlayGroup>>());
  store.config<DefaultGizmoConfigGroup>().line_width = 4.0f;
  EXPECT_EQ(store.config<DefaultGizmoConfigGroup>().line_width, 4.0f);
  EXPECT_EQ(store.groups().size(), 2u);
}

TEST(GizmoLineStyle, DebugTextNamesTheStyleAndADashedOnesScales) {
  struct Case {
    GizmoLineStyle style;
    const char* text;
  };
  for (const Case& c : {Case{SolidLine{}, "Solid"}, Case{DottedLine{}, "Dotted"},
                        Case{DashedLine{}, "Dashed { gap_scale: 5.0, line_scale: 3.0 }"},
                        Case{DashedLine{0.25f, 12.0f}, "Dashed { gap_scale: 0.25, line_scale: 12.0 }"}})
    EXPECT_EQ(debug_text(c.style), c.text);
}

/// An app with the render sub-app (no device) whose Update draws one line into each
/// group while `draw` is set.
struct DrawingApp {
  app::App app;
  bool draw = true;
  DrawingApp() {
    app.add_plugins(render::RenderPlugin{});
    app.add_plugins(GizmoPlugin{});
    init_gizmo_group<gizmos_test::OverlayGroup>(app);
    // The lambda keeps a pointer to this object, so a DrawingApp has to stay where it was
    // constructed while its app is updated.
    app.add_systems(app::Update, app::system("draw", [this](app::ResMut<Gizmos<DefaultGizmoConfigGroup>> main,
                                                             app::ResMut<Gizmos<gizmos_test::OverlayGroup>> overlay) {
                      if (!draw) return;
                      main->line({0, 0, 0}, {1, 0, 0}, red);
                      overlay->line({0, 0, 0}, {0, 1, 0}, red);
                    }));
  }
  const ExtractedGizmos& extracted() { return render::render_app(app).world().resource<ExtractedGizmos>(); }
  // The group has to be in the map, since the result of find is dereferenced directly; a
  // registered group with nothing drawn is there with zero segments.
  std::size_t segments_of(std::string_view group) { return extracted().groups.find(group)->second.segments.size(); }
};

TEST(GizmoPlugin, AGizmoLastsTheFrameItWasDrawnIn) {
  DrawingApp d;
  d.app.update();
  // The buffer still holds its line after the update and is cleared before the next drawing, so
  // the extracted count stays at one.
  EXPECT_FALSE(d.app.world().resource<Gizmos<DefaultGizmoConfigGroup>>().empty());
  EXPECT_EQ(d.segments_of("app_framework::gizmos::DefaultGizmoConfigGroup"), 1u);
  EXPECT_EQ(d.segments_of("gizmos_test::OverlayGroup"), 1u);
  d.app.update();
  EXPECT_EQ(d.segments_of("app_framework::gizmos::DefaultGizmoConfigGroup"), 1u) << "drawn again, not accumulated";
  d.draw = false;
  d.app.update();
  EXPECT_TRUE(d.app.world().resource<Gizmos<DefaultGizmoConfigGroup>>().empty());
  EXPECT_EQ(d.segments_of("app_framework::gizmos::DefaultGizmoConfigGroup"), 0u);
  EXPECT_EQ(d.segments_of("gizmos_test::OverlayGroup"), 0u);
}

TEST(GizmoPlugin, ADisabledGroupExtractsNothingAndItsConfigTravels) {
  DrawingApp d;
  auto& store = d.app.world().resource<GizmoConfigStore>();
  store.config<gizmos_test::OverlayGroup>().enabled = false;
  store.config<DefaultGizmoConfigGroup>().line_width = 5.0f;
  d.app.update();
  // The system goes on drawing into the disabled group, but nothing of it is extracted.
  EXPECT_EQ(d.segments_of("gizmos_test::OverlayGroup"), 0u);
  EXPECT_EQ(d.segments_of("app_framework::gizmos::DefaultGizmoConfigGroup"), 1u);
  EXPECT_EQ(d.extracted().groups.find("app_framework::gizmos::DefaultGizmoConfigGroup")->second.config.line_width, 5.0f);
  store.config<gizmos_test::OverlayGroup>().enabled = true;
  d.app.update();
  EXPECT_EQ(d.segments_of("gizmos_test::OverlayGroup"), 1u) << "enabled again";
}

}  // namespace
