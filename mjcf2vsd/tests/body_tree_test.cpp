/*
 * Tests how the worldbody part of a model becomes a hierarchy of bodies, links and attached
 * elements. Most tests pass an XML string through `tree`, which expands, parses and compiles it,
 * and then compare the World with values worked out by hand. `compiled` is the variant for input
 * that must succeed, while the error tests use `tree` directly to see the message. They cover free
 * joints, mocap bodies, nested frames, angle units, capsules given by end points, and duplicate
 * names.
 */
#include "mjcf2vsd/compile/body_tree.hpp"
#include "mjcf2vsd/compile/replicate.hpp"

#include <common_compiler/load.hpp>
#include <mjcf_parser/elements/parse_extended_buf.hpp>
#include <mjcf_parser/pre_parse/include.hpp>

#include <gtest/gtest.h>

#include <cmath>

#include <tarven_log_testing/log_capture.hpp>

using tarven_log_testing::LogCapture;

namespace {

namespace vsd = velkora_scene_descriptor;
using vsd::World;

// The World of the <worldbody> sections of `xml`, or the compile error's message.
std::expected<World, std::string> tree(std::string_view xml, mjcf2vsd::context::CompileOptions options = {}) {
  // The models here are complete in themselves, so a mock loader is enough for the include stage.
  const common_compiler::MockAsyncLoader loader;
  auto expanded = mjcf_parser::pre_parse::extend_include_and_info(xml, std::nullopt, loader);
  // The prefixes tell which stage failed. Compile errors get none, so the Errors test can compare
  // their text exactly.
  if (!expanded) return std::unexpected("expand: " + expanded.error().message());
  auto mujoco = mjcf_parser::parse_extended_buf(*expanded);
  if (!mujoco) return std::unexpected("parse: " + mujoco.error().message());
  mjcf2vsd::compile::replicate::ReplicateRecorder recorder;
  const mjcf2vsd::context::TreeContext ctx{{}, options, recorder};
  auto world = mjcf2vsd::compile::multibody::compile(std::move(mujoco->bodies), ctx);
  if (!world) return std::unexpected(world.error().message());
  return std::move(*world);
}

// A failure is reported but does not end the test: an empty World is returned in place of a value
// that is not there. The error is read only when the expectation fails, since gtest skips the
// streamed part otherwise.
World compiled(std::string_view xml) {
  auto world = tree(xml);
  EXPECT_TRUE(world.has_value()) << world.error();
  return world.value_or(World{});
}

TEST(BodyTree, EmptyWorldbodyOrNone) {
  // An empty section and a missing one must give the same empty hierarchy.
  for (const char* xml : {"<mujoco><worldbody/></mujoco>", "<mujoco/>"}) {
    const auto h = compiled(xml).hierarchy;
    EXPECT_TRUE(h.bodies.empty() && h.geoms.empty() && h.sites.empty() && h.lights.empty() && h.cameras.empty() &&
                h.gaussian_splats.empty());
  }
}

TEST(BodyTree, RootBodiesAndLinks) {
  // Two worldbody sections are used on purpose: their root bodies must end up in one list, in
  // document order.
  const auto world = compiled(R"(<mujoco>
    <worldbody>
      <geom name="floor" type="plane" size="5 5 1"/>
      <body name="a" pos="1 2 3" mocap="true" gravcomp="0.5">
        <geom name="ga" size="0.1"/>
        <body name="child">
          <joint name="hinge" range="-90 90"/>
          <site name="s"/>
        </body>
        <camera name="cam"/>
      </body>
    </worldbody>
    <worldbody>
      <body name="b"><freejoint name="fb" /><inertial pos="0 0 0" mass="2" diaginertia="1 1 1"/></body>
    </worldbody>
  </mujoco>)");
  const auto& h = world.hierarchy;
  // The sizes are asserted, not just expected, because the indexing below would be out of bounds
  // if they were wrong.
  ASSERT_EQ(h.bodies.size(), 2u);
  ASSERT_EQ(h.geoms.size(), 1u);
  EXPECT_EQ(h.geoms[0].name, "floor");
  const auto& a = h.bodies[0];
  EXPECT_EQ(a.link.name, "a");
  EXPECT_TRUE(a.mocap);
  EXPECT_FALSE(a.free.has_value());
  EXPECT_EQ(a.link.local_translation, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(a.link.gravcomp, 0.5f);
  EXPECT_TRUE(a.link.joints.empty());
  // The body has a geom but no inertial element, so all inertial fields must stay unset at this
  // stage.
  EXPECT_FALSE(a.link.inertial.pos || a.link.inertial.orientation || a.link.inertial.mass ||
               a.link.inertial.diag_inertia);
  ASSERT_EQ(a.link.geoms.size(), 1u);
  ASSERT_EQ(a.link.cameras.size(), 1u);
  ASSERT_EQ(a.link.children.size(), 1u);
  const auto& child = a.link.children[0];
  EXPECT_EQ(child.name, "child");
  ASSERT_EQ(child.joints.size(), 1u);
  // The range is written as ±90 and no angle unit is given, so it is read in degrees and the upper
  // limit is π/2.
  EXPECT_NEAR(child.joints[0].pos_limit.upper, 1.5707963f, 1e-6f);
  ASSERT_EQ(child.sites.size(), 1u);
  const auto& b = h.bodies[1];
  EXPECT_EQ(b.link.name, "b");
  ASSERT_TRUE(b.free.has_value());
  EXPECT_EQ(b.free->name, "fb");
  // A freejoint written without these attributes must end up with zeros.
  EXPECT_EQ(b.free->friction_loss, 0.0f);
  EXPECT_EQ(b.free->armature, 0.0f);
  EXPECT_EQ(b.link.inertial.mass, 2.0f);
}

TEST(BodyTree, FreeJoints) {
  const auto world = compiled(R"(<mujoco><worldbody>
      <body name="typed"><joint name="j" type="free" armature="0.1" frictionloss="2"/></body>
    </worldbody></mujoco>)");
  ASSERT_EQ(world.hierarchy.bodies.size(), 1u);
  const auto& typed = world.hierarchy.bodies[0];
  ASSERT_TRUE(typed.free.has_value());
  EXPECT_EQ(typed.free->name, "j");
  EXPECT_EQ(typed.free->friction_loss, 2.0f);
  EXPECT_EQ(typed.free->armature, 0.1f);
  // The free joint is held by the root body itself, so it must not appear among the link's joints
  // as well.
  EXPECT_TRUE(typed.link.joints.empty());
  // A free body with joints in its base link is refused by the World's own checks once merged,
  // so this one is compiled as a single fragment.
  auto parsed = mjcf_parser::parse_extended_buf(R"(<mujoco><worldbody>
      <body name="mixed"><joint name="h"/><joint name="f" type="free"/>
        <body name="inner"><freejoint name="lost"/></body>
      </body></worldbody></mujoco>)");
  ASSERT_TRUE(parsed.has_value());
  mjcf2vsd::compile::replicate::ReplicateRecorder recorder;
  const mjcf2vsd::context::CompileOptions options{};
  const mjcf2vsd::context::TreeContext ctx{{}, options, recorder};
  // The body is taken straight out of the parsed tree so that the overload for a single Body can
  // be called on it.
  auto& node = parsed->bodies[0].child_nodes[0];
  auto fragment = mjcf2vsd::compile::multibody::compile(std::get<mjcf_parser::model::Body>(std::move(node)), ctx);
  ASSERT_TRUE(fragment.has_value()) << fragment.error().message();
  ASSERT_EQ(fragment->hierarchy.bodies.size(), 1u);
  const auto& mixed = fragment->hierarchy.bodies[0];
  // The free joint is recognised by its type, not its position: `h` is written first and still
  // remains an ordinary joint.
  EXPECT_EQ(mixed.free->name, "f");
  ASSERT_EQ(mixed.link.joints.size(), 1u);
  EXPECT_EQ(mixed.link.joints[0].name, "h");
  // A nested free joint disappears: the inner body is an ordinary child link.
  ASSERT_EQ(mixed.link.children.size(), 1u);
  EXPECT_EQ(mixed.link.children[0].name, "inner");
  EXPECT_TRUE(mixed.link.children[0].joints.empty());
}

TEST(BodyTree, NestedFreeJointAndMocapAreDroppedWithAWarning) {
  // The capture has to exist before the model is compiled, or the warnings would be missed.
  LogCapture log;
  compiled(R"(<mujoco><worldbody><body name="root">
      <body name="inner" mocap="true"><freejoint/></body></body></worldbody></mujoco>)");
  // The whole text is compared, which pins the order, free joint before mocap, and shows that
  // nothing else is logged.
  EXPECT_EQ(log.text(),
            "mjcf2vsd::compile::multibody|warning|free joint of nested body inner is dropped\n"
            "mjcf2vsd::compile::multibody|warning|mocap of nested body inner is dropped\n");
}

TEST(BodyTree, Errors) {
  // The cases cover a freejoint next to a joint, two free joints on an unnamed body, and a bad
  // orientation in a nested body, whose error must reach the caller with its line information.
  const struct {
    const char* xml;
    const char* message;
  } cases[] = {
      {R"(<mujoco><worldbody><body name="x"><freejoint/><joint/></body></worldbody></mujoco>)",
       "<freejoint> can not be defined together with <joint> at \"x\""},
      {R"(<mujoco><worldbody><body><joint type="free"/><joint type="free"/></body></worldbody></mujoco>)",
       "multiple <joint type=\"free\"> are defined at unnamed body"},
      {R"(<mujoco><worldbody><body><body quat="0 0 0 0"/></body></worldbody></mujoco>)",
       "quat must not have zero length at line: 1"},
  };
  for (const auto& c : cases) {
    const auto result = tree(c.xml);
    // A case that compiles by mistake stops the test here, before error() is called on a result
    // that has none.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.message);
  }
}

TEST(BodyTree, FramesPlaceTheirChildren) {
  const auto world = compiled(R"(<mujoco><worldbody>
      <frame pos="1 0 0"><geom name="w" pos="0 1 0" size="0.1"/></frame>
      <body name="b">
        <geom name="first" size="0.1"/>
        <frame pos="1 0 0"><geom name="framed" pos="0 1 0" size="0.1"/></frame>
        <geom name="last" size="0.1"/>
      </body>
      <frame pos="0 0 1" euler="0 0 90">
        <frame pos="1 0 0"><body name="placed" pos="1 0 0"/></frame>
      </frame>
      <frame pos="5 5 5"/>
    </worldbody></mujoco>)");
  const auto& h = world.hierarchy;
  ASSERT_EQ(h.geoms.size(), 1u);
  // The frame's (1, 0, 0) and the geom's (0, 1, 0) add up to (1, 1, 0).
  EXPECT_TRUE(h.geoms[0].position.isApprox(Eigen::Vector3f(1, 1, 0)));
  // The frame without children adds nothing, so only `b` and `placed` are counted.
  ASSERT_EQ(h.bodies.size(), 2u);
  const auto& geoms = h.bodies[0].link.geoms;
  ASSERT_EQ(geoms.size(), 3u);
  // The framed geom stands between `first` and `last`, so unpacking a frame must keep the document
  // order.
  EXPECT_EQ(geoms[1].name, "framed");
  EXPECT_TRUE(geoms[1].position.isApprox(Eigen::Vector3f(1, 1, 0)));
  // Outer frame: z + 1 and a quarter turn about z; inner: x + 1; body: x + 1.
  const auto& placed = h.bodies[1].link;
  // The inner frame and the body add up to (2, 0, 0); the quarter turn takes that to (0, 2, 0),
  // and the outer offset lifts it to (0, 2, 1).
  EXPECT_TRUE(placed.local_translation.isApprox(Eigen::Vector3f(0, 2, 1), 1e-6f)) << placed.local_translation;
  // Half of 90 degrees is 45, whose sine and cosine are both √0.5; coeffs() lists them as z and w.
  const float s = std::sqrt(0.5f);
  EXPECT_TRUE(placed.local_rotation.coeffs().isApprox(Eigen::Vector4f(0, 0, s, s), 1e-6f));
}

TEST(BodyTree, CapsuleFromFromtoAndDegreeRanges) {
  const auto world = compiled(R"(<mujoco><worldbody><body name="b">
      <joint name="knee" type="hinge" range="-150 0"/>
      <joint name="slide" type="slide" range="-0.1 0.2"/>
      <geom name="thigh" type="capsule" fromto="0 0 0 0 0 -0.4" size="0.06"/>
    </body></worldbody></mujoco>)");
  const auto& link = world.hierarchy.bodies[0].link;
  // Hinge ranges are angles and are converted to radians.
  EXPECT_NEAR(link.joints[0].pos_limit.lower, -150.0f * 0.017453292f, 1e-6f);
  // A slide range is a length, so the degree setting must leave it alone and the comparison can be
  // exact.
  EXPECT_EQ(link.joints[1].pos_limit, (vsd::physics::Range{-0.1f, 0.2f}));
  const auto& thigh = link.geoms[0];
  // The capsule is centred between its end points: halfway from 0 to -0.4 is -0.2.
  EXPECT_TRUE(thigh.position.isApprox(Eigen::Vector3f(0, 0, -0.2f)));
  // The second size is half the distance between the end points, 0.4 / 2 = 0.2, while the first
  // stays the written radius.
  EXPECT_NEAR(thigh.size[1], 0.2f, 1e-7f);
  EXPECT_EQ(thigh.size[0], 0.06f);
  // The capsule's z axis points from the first end point to the second, here straight down.
  EXPECT_TRUE((thigh.orientation * Eigen::Vector3f::UnitZ()).isApprox(Eigen::Vector3f(0, 0, -1)));
}

TEST(BodyTree, DuplicateNamesFailInTheMerge) {
  // The two geoms share a name across different bodies. Only the failure is checked, not its
  // message, because the stage that notices it first is left open.
  const auto result = tree(R"(<mujoco><worldbody><body name="a"><geom name="g" size="1"/></body>
      <body name="b"><geom name="g" size="1"/></body></worldbody></mujoco>)");
  // The whole-model checks of the reader may already refuse duplicate names.
  EXPECT_FALSE(result.has_value());
}

}  // namespace
