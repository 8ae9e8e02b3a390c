// The joint and site overlays, drawn at their markers with the markers' scale ignored.

#include "tarvenapp/gizmos/marker_gizmos.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

#include "support/gizmo_app.hpp"

namespace tarvenapp_test {
namespace {

using Eigen::Vector3f;
using tarvenapp::visual::JointGizmosTag;
using tarvenapp::visual::SiteGizmosTag;
using velkora_scene_descriptor::multibody::joint::JointType;
using velkora_scene_descriptor::multibody::site::SiteShape;

// Used as a slide bound, it makes joint() leave the tag's limited flag false.
constexpr float kInf = std::numeric_limits<float>::infinity();

/// At (1, 2, 3), turned 90° about X (so local +Z is world −Y), scaled by 2.
Eigen::Affine3f scaled_marker_pose() {
  Eigen::Affine3f pose = Eigen::Affine3f::Identity();
  // Eigen appends each step on the right, so a point is scaled first, then turned, then moved.
  // Local (0, 0, 1) becomes (0, 0, 2), then (0, −2, 0), then (1, 0, 3). An overlay that kept the
  // scale would therefore draw at twice the length.
  pose.translate(Vector3f(1, 2, 3)).rotate(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Vector3f::UnitX())).scale(2.0f);
  return pose;
}

struct JointCase {
  const char* name;
  JointGizmosTag tag;
  /// The arrow's ends along world −Y from (1, 2, 3), or none.
  std::optional<std::pair<float, float>> along;
};

class JointArrows : public testing::TestWithParam<JointCase> {};

// Each case spawns a lone marker, turns the switch on before the single frame runs, and then looks
// for shafts in the joint colour.
TEST_P(JointArrows, RunAlongTheJointAxisOverTheirRange) {
  GizmoApp g(tarvensim::TarvenSim{});
  g.app.world().spawn(af::transform::GlobalTransform{scaled_marker_pose()}, GetParam().tag);
  g.settings().draw_joint = true;
  g.settings().joint_size = 0.5f;
  g.frames(1);
  const auto shafts = g.arrows(g.settings().joint_color);
  if (!GetParam().along) {
    // Checks the segments of every colour, so a joint without an arrow can't pass by drawing in
    // some other colour.
    EXPECT_TRUE(g.segments().empty());
    return;
  }
  ASSERT_EQ(shafts.size(), 1u);
  // The axis has unit length although the marker's scale is 2, so the distances in the case hold
  // only if the scale is dropped.
  const Vector3f anchor(1, 2, 3), axis(0, -1, 0);
  EXPECT_TRUE(shafts[0].start.isApprox(anchor + axis * GetParam().along->first, 1e-6f)) << shafts[0].start.transpose();
  EXPECT_TRUE(shafts[0].end.isApprox(anchor + axis * GetParam().along->second, 1e-6f)) << shafts[0].end.transpose();
}

// A ball joint keeps the tag's default axis. The limited flag needs both bounds finite, so the
// default range of 0 to 0 counts as limited, while −infinity to 1 does not.
JointGizmosTag joint(JointType kind, float lower = 0, float upper = 0) {
  JointGizmosTag tag;
  tag.kind = kind;
  if (kind != JointType::Ball) tag.axis = Vector3f::UnitZ();
  tag.lower = lower;
  tag.upper = upper;
  tag.limited = std::isfinite(lower) && std::isfinite(upper);
  return tag;
}

// With joint_size at 0.5, the revolute arrow runs from (1, 2, 3) to (1, 1.5, 3), whatever its
// bounds. The limited slide follows its range with −100 cut to −10, so it starts at (1, 12, 3).
// One infinite bound discards the finite 1.0 as well, and the arrow falls back to 0 to 0.5.
INSTANTIATE_TEST_SUITE_P(
    Kinds, JointArrows,
    testing::Values(JointCase{"Revolute", joint(JointType::Revolute), std::pair{0.0f, 0.5f}},
                    JointCase{"SlideClampedToTen", joint(JointType::Slide, -100.0f, 0.5f), std::pair{-10.0f, 0.5f}},
                    JointCase{"SlideWithAnInfiniteBound", joint(JointType::Slide, -kInf, 1.0f), std::pair{0.0f, 0.5f}},
                    JointCase{"Ball", joint(JointType::Ball), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the same revolute tag that draws an arrow in the cases above, so the empty result comes
// from the switch and not from the joint.
TEST(JointArrows, NothingWithTheSwitchOff) {
  GizmoApp g(tarvensim::TarvenSim{});
  g.app.world().spawn(af::transform::GlobalTransform{scaled_marker_pose()}, joint(JointType::Revolute));
  g.frames(1);
  EXPECT_TRUE(g.segments().empty());
}

// The expected function fills a separate buffer directly, which serves as the reference for what
// the overlay draws.
struct SiteCase {
  const char* name;
  SiteShape shape;
  /// The framework's shape the site must draw, at the unscaled pose.
  std::function<void(app_framework::gizmos::GizmoBuffer&, const Eigen::Isometry3f&, LinearRgba)> expected;
};

class SiteShapes : public testing::TestWithParam<SiteCase> {};

TEST_P(SiteShapes, DrawTheirShapeAtTheUnscaledMarkerInTheSitesColour) {
  GizmoApp g(tarvensim::TarvenSim{});
  SiteGizmosTag tag;
  tag.site.shape = GetParam().shape;
  // Three different sizes make a mixed-up dimension visible: the sphere reads only 0.1, the
  // capsule and cylinder 0.1 and 0.2, and the box all three.
  tag.site.size = {0.1f, 0.2f, 0.3f};
  tag.site.rgba.rgba = {0.2f, 0.4f, 0.6f, 1.0f};
  g.app.world().spawn(af::transform::GlobalTransform{scaled_marker_pose()}, tag);
  g.settings().draw_site = true;
  g.frames(1);
  // The same move and turn as the marker's pose without the factor of 2; an isometry holds no
  // scale.
  Eigen::Isometry3f unscaled = Eigen::Isometry3f::Identity();
  unscaled.translate(Vector3f(1, 2, 3)).rotate(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Vector3f::UnitX()));
  app_framework::gizmos::GizmoBuffer expected;
  GetParam().expected(expected, unscaled, linear_of(tag.site.rgba.rgba));
  const auto drawn = g.segments();
  const auto wanted = expected.segments();
  // Stops the test on a count mismatch, because the loop indexes both lists by the same position.
  // The segments must also come in the same order as in the reference.
  ASSERT_EQ(drawn.size(), wanted.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_TRUE(drawn[i].start.isApprox(wanted[i].start, 1e-5f)) << i;
    EXPECT_TRUE(drawn[i].end.isApprox(wanted[i].end, 1e-5f)) << i;
    EXPECT_EQ(drawn[i].start_color, wanted[i].start_color) << i;
  }
}

using Buffer = app_framework::gizmos::GizmoBuffer;
// The trailing 32 and 5 are part of the expectation: the overlay has to match the segments these
// calls produce, in number as well as in position.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SiteShapes,
    testing::Values(
        SiteCase{"Sphere", SiteShape::Sphere,
                 [](Buffer& b, const Eigen::Isometry3f& at, LinearRgba c) { b.sphere(at, 0.1f, c, 32); }},
        SiteCase{"Capsule", SiteShape::Capsule,
                 [](Buffer& b, const Eigen::Isometry3f& at, LinearRgba c) { b.capsule(0.1f, 0.2f, at, c, 5); }},
        SiteCase{"Cylinder", SiteShape::Cylinder,
                 [](Buffer& b, const Eigen::Isometry3f& at, LinearRgba c) { b.cylinder(0.1f, 0.2f, at, c, 5); }},
        SiteCase{"Box", SiteShape::Box,
                 [](Buffer& b, const Eigen::Isometry3f& at, LinearRgba c) { b.cuboid(Vector3f(0.1f, 0.2f, 0.3f), at, c); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenapp_test
