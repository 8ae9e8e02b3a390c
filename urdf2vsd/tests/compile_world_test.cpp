/*
 * Builds small URDF texts from string literals, compiles them and compares the resulting world,
 * refusal messages, warnings and log lines with exact values. A test wraps link and joint elements
 * with `robot`, passes the text to `compile` and walks `out.world.hierarchy.bodies`: a body holds
 * a root link, and the joint that attaches a nested link is looked up on that child link. Texts
 * that must be refused go to `compile_error`, whose result is the message to compare. Where
 * logging matters, a `LogCapture` is created before the compile, so that it is in place when the
 * lines are written.
 */
#include "urdf2vsd/convert/world.hpp"

#include <cmath>
#include <optional>
#include <vector>
#include <limits>

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <tarven_log_testing/log_capture.hpp>

#include "urdf_fixture.hpp"

namespace urdf2vsd::convert::world {
namespace {

namespace vsd = velkora_scene_descriptor;
using test::compile;
using test::compile_error;
using test::robot;

// Marks an open side of a range: a joint without a usable limit is expected to carry -inf and +inf
// rather than zeros or an unset value.
constexpr float inf = std::numeric_limits<float>::infinity();

// `extra` goes in verbatim after the child element, so it must be well-formed XML. The element
// itself holds no line break, which the tests that expect a line number in an error rely on.
std::string joint(const std::string& name, const std::string& type, const std::string& parent,
                  const std::string& child, const std::string& extra = "") {
  return fmt::format(R"(<joint name="{}" type="{}"><parent link="{}"/><child link="{}"/>{}</joint>)", name, type,
                     parent, child, extra);
}

// A link that is no joint's child becomes the root of a body, and unless it is called `world` that
// body is free. The freedom is held in `body.free`, so the joint list of the link stays empty.
TEST(CompileWorld, OneLinkIsOneFreeBody) {
  const auto out = compile(robot(R"(<link name="base"/>)"));
  ASSERT_EQ(out.world.hierarchy.bodies.size(), 1u);
  const auto& body = out.world.hierarchy.bodies[0];
  EXPECT_TRUE(body.free.has_value());
  EXPECT_FALSE(body.mocap);
  EXPECT_TRUE(body.link.joints.empty());
  EXPECT_EQ(out.world.name, "r");
  // The text says nothing of gravity, so this is the default the compile supplies: 9.81 along
  // negative z.
  EXPECT_EQ(out.world.simulate_option.gravity, (std::array<float, 3>{0.0f, 0.0f, -9.81f}));
}

// Three links give two bodies, because `base_link` has a parent and is nested under it. `other` is
// declared before `world`, yet the fixed body must still come out at index 0.
TEST(CompileWorld, WorldRootIsFixedAndComesFirst) {
  const auto out = compile(robot(R"(<link name="other"/><link name="world"/><link name="base_link"/>)" +
                                 joint("weld", "fixed", "world", "base_link", R"(<origin xyz="0 0 1"/>)")));
  ASSERT_EQ(out.world.hierarchy.bodies.size(), 2u);
  const auto& fixed = out.world.hierarchy.bodies[0];
  EXPECT_EQ(fixed.link.name, "world");
  EXPECT_FALSE(fixed.free.has_value());
  ASSERT_EQ(fixed.link.children.size(), 1u);
  const auto& base = fixed.link.children[0];
  EXPECT_EQ(base.name, "base_link");
  EXPECT_EQ(base.local_translation, Eigen::Vector3f(0, 0, 1));
  // A fixed joint leaves no joint behind: what remains of it is its origin, kept as the child's
  // translation relative to the parent.
  EXPECT_TRUE(base.joints.empty());
  EXPECT_EQ(out.world.hierarchy.bodies[1].link.name, "other");
  EXPECT_TRUE(out.world.hierarchy.bodies[1].free.has_value());
}

// The chain a, b, c, d has one joint of each kind, so the hinge is read from link b, the slide
// from c and the continuous joint from d.
TEST(CompileWorld, JointLimitsAndDynamics) {
  const auto out = compile(robot(
      R"(<link name="a"/><link name="b"/><link name="c"/><link name="d"/>)" +
      joint("free_hinge", "revolute", "a", "b", R"(<origin xyz="1 0 0" rpy="0 0 1.5707963"/><axis xyz="0 0 2"/>)") +
      joint("slide", "prismatic", "b", "c",
            R"(<limit lower="-0.5" upper="0.5" effort="10"/><dynamics damping="3" friction="0.2"/>)") +
      joint("spin", "continuous", "c", "d", R"(<limit lower="2" upper="1" velocity="4"/>)")));
  const auto& a = out.world.hierarchy.bodies.at(0).link;
  const auto& hinge = a.children.at(0).joints.at(0);
  EXPECT_EQ(hinge.type_, vsd::multibody::joint::JointType::Revolute);
  EXPECT_EQ(hinge.axis, Eigen::Vector3f(0, 0, 2));  // not normalised
  // This joint has no <limit>, which must mean unbounded: zeros here would lock the hinge in
  // place. The force limit below is likewise present but infinite.
  EXPECT_EQ(hinge.pos_limit.lower, -inf);
  EXPECT_EQ(hinge.actuator_force_limit->upper, inf);
  // Without <dynamics> the spring and damper stay unset, instead of being present with zero
  // coefficients.
  EXPECT_FALSE(hinge.spring_damper.has_value());
  // A yaw of 90 degrees is the quaternion with z = sin(45°) = sqrt(0.5), about 0.7071. The
  // tolerance covers the rounded angle in the text.
  EXPECT_NEAR(a.children[0].local_rotation.z(), std::sqrt(0.5f), 1e-6f);

  const auto& slide = a.children[0].children.at(0).joints.at(0);
  EXPECT_EQ(slide.type_, vsd::multibody::joint::JointType::Slide);
  EXPECT_EQ(slide.pos_limit.lower, -0.5f);
  // One effort number becomes a symmetric range: effort 10 gives a lower bound of -10.
  EXPECT_EQ(slide.actuator_force_limit->lower, -10.0f);
  EXPECT_EQ(slide.friction_loss, 0.2f);
  // `std::get` throws if the variant holds another alternative, so this line also checks which
  // kind of coefficient was chosen. Damping 3 becomes d = 3, and k is 0 because the text names no
  // stiffness.
  const auto& coeff = std::get<vsd::force::CoeffStiffnessDamping>(slide.spring_damper->coeff);
  EXPECT_EQ(coeff.value.k, 0.0f);
  EXPECT_EQ(coeff.value.d, 3.0f);
  // Nothing in the joint's text gives the numbers compared below; they pin the values the compile
  // fills in for the force at a joint's limit.
  const auto& limit_force = std::get<vsd::force::ImpedanceModel>(slide.limit_force);
  EXPECT_EQ(limit_force.value.spring.k, 2500.0f);
  EXPECT_EQ(limit_force.value.impedance.width, 0.001f);

  // The bounds given for this joint are reversed, lower 2 above upper 1. A prismatic joint with
  // reversed bounds is refused, so the range check must not be applied to a continuous one.
  const auto& spin = a.children[0].children[0].children.at(0).joints.at(0);
  EXPECT_EQ(spin.pos_limit.lower, -inf);  // continuous joints ignore their bounds
}

// Each text breaks one rule, and the whole message is compared, names and line included. In the
// cycle case neither link is a root, yet the cycle must be reported and not a missing base link.
// The messages without a line number are expected exactly so.
TEST(CompileWorld, RefusesInconsistentRobots) {
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {robot(R"(<link name="a"/><link name="b"/>)" + joint("j", "prismatic", "a", "b",
                                                           R"(<limit lower="0.5" upper="-0.5"/>)")),
       "Range lower bound must be less than or equal to upper bound: joint `j` has <limit> lower `0.5` above upper "
       "`-0.5` at line: 1"},
      {robot(R"(<link name="a"/><link name="b"/>)" + joint("j", "fixed", "a", "b") + joint("k", "fixed", "a", "b")),
       "b has multiple parent joint at line: 1"},
      {robot(R"(<link name="a"/><link name="b"/>)" + joint("j", "fixed", "a", "b") + joint("k", "fixed", "b", "a")),
       "joints `j`, `k` form a cycle at line: 1"},
      {robot(""), "Base link not found"},
      {robot(R"(<link name="world"/><link name="world"/>)"), "Multiple world links found at line: 1"},
      {robot(R"(<link name="a"/><link name="b"/><link name="c"/>)" + joint("j", "revolute", "a", "b") +
             joint("j", "revolute", "b", "c")),
       "Duplicate joint name found in compiled hierarchy: `j`"},
      {robot(R"(<material name="m"><color rgba="1.2 0 0 1"/></material><link name="a"/>)"),
       "Color must be in the range 0.0..=1.0:[1.2, 0.0, 0.0, 1.0]"},
  };
  // Streaming the text into the failure output tells which case broke, since the loop gives the
  // cases no names.
  for (const auto& c : cases) EXPECT_EQ(compile_error(c.text), c.error) << c.text;
}

// A planar joint is not refused: its child is welded to the parent and a warning is logged. The
// unsupported parts of the revolute joint, such as <mimic>, are warned about too, and the compile
// still succeeds.
TEST(CompileWorld, UnsupportedJointsWeldAndWarn) {
  const tarven_log_testing::LogCapture log;
  const auto out = compile(robot(R"(<link name="a"/><link name="b"/><link name="c"/>)" + joint("p", "planar", "a", "b") +
                                 joint("r", "revolute", "b", "c",
                                       R"(<limit velocity="1"/><calibration rising="0"/><mimic joint="p"/>
                                          <safety_controller k_velocity="1"/>)")));
  EXPECT_TRUE(out.world.hierarchy.bodies.at(0).link.children.at(0).joints.empty());
  // The full text is compared, so the order counts as well: the four lines about `r`, which leads
  // to the deepest link, precede the one about `p`, although `p` is declared first.
  EXPECT_EQ(log.text(),
            // The deepest link is compiled first.
            "urdf2vsd::convert::joint|warning|joint velocity limit is not supported yet joint=\"r\"\n"
            "urdf2vsd::convert::joint|warning|joint calibration is not supported yet joint=\"r\"\n"
            "urdf2vsd::convert::joint|warning|joint mimic is not supported yet joint=\"r\"\n"
            "urdf2vsd::convert::joint|warning|joint safety controller is not supported yet joint=\"r\"\n"
            "urdf2vsd::convert::joint|warning|Planar joint is not supported yet, will be ignored\n");
}

// A floating joint below the root frees its link, with what hangs from it, as a body
// of its own that starts where the tree holds it: (0, 0, 1) + Rz(90°)·(1, 0, 0).
TEST(CompileWorld, AnInnerFloatingJointFreesItsLinkWhereItRests) {
  // The capture must exist before the compile, because the test ends by requiring that a floating
  // joint in this place logs nothing.
  const tarven_log_testing::LogCapture log;
  const auto out = compile(robot(
      R"(<link name="a"/><link name="b"/><link name="c"/><link name="d"/>)" +
      joint("j", "revolute", "a", "b", R"(<origin xyz="0 0 1" rpy="0 0 1.5707963267948966"/>)") +
      joint("f", "floating", "b", "c", R"(<origin xyz="1 0 0" rpy="0.5 0 0"/>)") + joint("k", "revolute", "c", "d")));
  const auto& bodies = out.world.hierarchy.bodies;
  ASSERT_EQ(bodies.size(), 2u);
  // The freed link must leave its old parent, or c and d would appear twice: once under b and once
  // as a body of their own.
  EXPECT_TRUE(bodies[0].link.children.at(0).children.empty());
  const auto& freed = bodies[1];
  ASSERT_TRUE(freed.free.has_value());
  // The free joint keeps the name of the floating joint, while the body's link keeps its own name
  // and has no entry in its joint list.
  EXPECT_EQ(freed.free->name, "f");
  EXPECT_EQ(freed.link.name, "c");
  EXPECT_TRUE(freed.link.joints.empty());
  EXPECT_EQ(freed.link.children.at(0).name, "d");
  EXPECT_TRUE(freed.link.local_translation.isApprox(Eigen::Vector3f(0, 1, 1), 1e-6f)) << freed.link.local_translation;
  // Rotations compose from the root outwards: the yaw of joint `j` on the left, then the roll of
  // 0.5 from joint `f`. With the factors swapped the result would differ.
  const Eigen::Quaternionf expected(Eigen::AngleAxisf(1.5707963267948966f, Eigen::Vector3f::UnitZ()) *
                                    Eigen::AngleAxisf(0.5f, Eigen::Vector3f::UnitX()));
  // The angle between the rotations is compared rather than the four components, because q and -q
  // are the same rotation.
  EXPECT_LT(freed.link.local_rotation.angularDistance(expected), 1e-6f);
  EXPECT_EQ(log.text(), "");
}

// Exporters write "no limit" as a negative effort or velocity (often -1).
TEST(CompileWorld, NegativeEffortAndVelocityAreNoLimit) {
  const tarven_log_testing::LogCapture log;
  for (const char* limit : {R"(<limit effort="-1" velocity="-1"/>)", R"(<limit effort="0" velocity="0"/>)"}) {
    const auto out = compile(robot(R"(<link name="a"/><link name="b"/>)" + joint("j", "revolute", "a", "b", limit)));
    const auto& j = out.world.hierarchy.bodies.at(0).link.children.at(0).joints.at(0);
    EXPECT_EQ(j.actuator_force_limit->lower, -inf) << limit;
    EXPECT_EQ(j.actuator_force_limit->upper, inf) << limit;
  }
  // A positive velocity limit is warned about as unsupported. Here -1 and 0 mean that there is no
  // limit, so neither pass of the loop may log anything.
  EXPECT_EQ(log.text(), "");
}

// URDF names collisions and visuals per link; the world keeps one name per geometry.
TEST(CompileWorld, GeometryNamesRepeatedAcrossLinksAreQualifiedByTheirLink) {
  const tarven_log_testing::LogCapture log;
  const std::string sphere = R"(<geometry><sphere radius="0.1"/></geometry>)";
  const auto link = [&](const std::string& name, const std::string& body) {
    return fmt::format(R"(<link name="{}">{}</link>)", name, body);
  };
  const auto out = compile(robot(
      link("base", "<collision name=\"collision\">" + sphere + "</collision><visual name=\"base/collision\">" +
                       sphere + "</visual>") +
      link("arm", "<collision name=\"collision\">" + sphere + "</collision><collision name=\"collision\">" +
                      sphere + "</collision><visual name=\"shell\">" + sphere + "</visual>") +
      joint("j", "revolute", "base", "arm")));
  const auto& base = out.world.hierarchy.bodies.at(0).link;
  std::vector<std::optional<std::string>> names;
  // The child's geometries are collected before the base's, so the expected list below starts with
  // `arm`.
  for (const auto& g : base.children.at(0).geoms) names.push_back(g.name);
  for (const auto& g : base.geoms) names.push_back(g.name);
  // A qualified name that another geometry already bears takes "#k".
  EXPECT_EQ(names, (std::vector<std::optional<std::string>>{"arm/collision", "arm/collision#1", "shell",
                                                             "base/collision#1", "base/collision"}));
  // One line covers the repeated name, however many geometries bear it. `base/collision` is not
  // listed, because it was written just once in the file.
  EXPECT_EQ(log.text(),
            "urdf2vsd::convert::world|info|geometry names borne by more than one geometry are qualified by their "
            "link, as `{link}/{name}`: `collision`\n");
  // Neither link has an <inertial>: each is said once.
  EXPECT_EQ(out.warnings.size(), 2u);
}

// A floating joint from `world` frees its child: a body of its own, whose free joint it
// is, placed at the joint's origin; below any other link it welds, and says so.
TEST(CompileWorld, FloatingJointFromTheWorldIsAFreeJoint) {
  const std::string mass = R"(<inertial><mass value="1"/></inertial>)";
  const auto out = compile(robot(R"(<link name="world"/><link name="base">)" + mass + "</link>" +
                                 joint("float", "floating", "world", "base", R"(<origin xyz="0 0 1"/>)")));
  // `world` remains a body although its one child has been moved out of it, so there are two
  // bodies and the first has no children.
  ASSERT_EQ(out.world.hierarchy.bodies.size(), 2u);
  const auto& freed = out.world.hierarchy.bodies[1];
  ASSERT_TRUE(freed.free.has_value());
  EXPECT_EQ(freed.free->name, "float");
  EXPECT_EQ(freed.link.name, "base");
  // Exact equality holds because `world` adds no offset of its own: the joint's origin is the
  // body's position.
  EXPECT_EQ(freed.link.local_translation, Eigen::Vector3f(0, 0, 1));
  EXPECT_TRUE(freed.link.joints.empty());
  EXPECT_TRUE(out.world.hierarchy.bodies[0].link.children.empty());
}

// The compile takes a link's mass from its geometries when the file gives none or 0: the
// load says so once for each such link that has geometries, naming it and the line.
TEST(CompileWorld, MassReplacedByTheGeometriesIsWarnedOncePerLink) {
  const std::string collision = R"(<collision><geometry><sphere radius="0.1"/></geometry></collision>)";
  const std::string visual = R"(<visual><geometry><sphere radius="0.1"/></geometry></visual>)";
  const auto out = compile(robot(R"(<link name="base"><inertial><mass value="0"/></inertial>)" + collision +
                                 R"(</link><link name="frame"><inertial><mass value="0"/></inertial></link>)" +
                                 "\n<link name=\"plain\">" + collision + visual + "</link>" +
                                 "\n<link name=\"bare\"/>" + "\n<link name=\"massless\"><inertial>\n" + "</inertial>" +
                                 visual + "</link>" + joint("f", "fixed", "base", "frame") +
                                 joint("p", "fixed", "base", "plain") + joint("b", "fixed", "base", "bare") +
                                 joint("m", "fixed", "base", "massless")));
  // A mass of 0 is dropped, not stored: an unset value is what lets the geometries supply it.
  EXPECT_FALSE(out.world.hierarchy.bodies.at(0).link.inertial.mass.has_value());
  const std::string taken = "; its mass and inertia are taken from its geometries instead";
  // The order is that of compilation, children before their parent, so `base` comes last although
  // it is declared first.
  EXPECT_EQ(out.warnings, (std::vector<std::string>{"link `plain` has no <inertial> at line: 2" + taken,
                                                    "link `massless` has an <inertial> without <mass> at line: 4" + taken,
                                                    "link `base` has mass 0 at line: 1" + taken}));
}

// The two links are not joined, so each is the root of its own body. The tensor is already
// diagonal, so its values pass through as (1, 2, 3), and the yaw of the origin shows up in
// `orientation` instead of being mixed into them.
TEST(CompileWorld, InertialIsDiagonalisedInTheOriginFrame) {
  const auto out = compile(robot(R"(<link name="a"><inertial><origin xyz="1 2 3" rpy="0 0 1.5707963"/>
      <mass value="2"/><inertia ixx="1" ixy="0" ixz="0" iyy="2" iyz="0" izz="3"/></inertial></link>
      <link name="b"/>)"));
  const auto& a = out.world.hierarchy.bodies.at(0).link.inertial;
  EXPECT_EQ(a.diag_inertia, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(a.pos, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(a.mass, 2.0f);
  EXPECT_NEAR(a.orientation->z(), std::sqrt(0.5f), 1e-6f);
  const auto& b = out.world.hierarchy.bodies.at(1).link.inertial;
  // A link without <inertial> leaves these four fields unset, so that it can be told apart from
  // one that states zeros.
  EXPECT_FALSE(b.mass || b.pos || b.orientation || b.diag_inertia);
}

// The number in a generated name is the visual's position in its link, counting visuals that need
// no such name. In `arm`, 0 is `red`, 1 is unnamed, 2 has no material and 3 has an empty name,
// which counts as unnamed; hence `arm_material_1` and `arm_material_3`.
TEST(CompileWorld, InlineMaterialsChildFirstAndNamedByVisualIndex) {
  const auto visual = [](const std::string& material) {
    return R"(<visual><geometry><sphere radius="1"/></geometry>)" + material + "</visual>";
  };
  const auto out = compile(robot(
      R"(<link name="arm">)" + visual(R"(<material name="red"><color rgba="0.5 0 0 1"/></material>)") +
      visual(R"(<material><color rgba="0 1 0 1"/></material>)") + visual("") +
      visual(R"(<material name=""><texture filename="package://p/t.png"/></material>)") + "</link>" +
      R"(<link name="hand">)" + visual(R"(<material name="red"><color rgba="1 0 0 1"/></material>)") + "</link>" +
      joint("j", "fixed", "arm", "hand")));
  const auto& materials = out.world.assets.materials;
  // Both links define `red`, and the first definition compiled is kept: 1.0 from `hand`, not 0.5
  // from `arm`.
  EXPECT_EQ(materials.at("red").color.rgba[0], 1.0f);  // the child is compiled first
  EXPECT_EQ(materials.at("arm_material_1").color.rgba[1], 1.0f);
  EXPECT_EQ(materials.at("arm_material_3").texture_name, "package://p/t.png");
  EXPECT_FALSE(materials.contains("arm_material_2"));
  // The texture is stored under its file name, the same string by which the material refers to it.
  const auto& texture = out.world.assets.textures.at("package://p/t.png");
  EXPECT_TRUE(texture.gen_mipmaps);
  EXPECT_EQ(std::get<vsd::visuals::TextureFile>(texture.source).value, "package://p/t.png");
  const auto& geoms = out.world.hierarchy.bodies.at(0).link.geoms;
  EXPECT_EQ(geoms.at(1).visual.material, "arm_material_1");
  EXPECT_FALSE(geoms.at(2).visual.material.has_value());
}

// A link that no tree would reach is an error of the joint that strands it: the
// robot is refused rather than loaded without part of its links.
TEST(CompileWorld, LinksOutsideEveryTreeAreErrors) {
  const std::string links = "<link name=\"base\"/>\n<link name=\"orphan\"/>\n<link name=\"x\"/>\n<link name=\"y\"/>\n";
  const struct {
    std::string joints;
    const char* error;
  } cases[] = {
      {joint("a", "fixed", "ghost", "orphan"), "joint `a` names parent link `ghost`, which does not exist at line: 5"},
      {joint("d", "fixed", "base", "missing"), "joint `d` names child link `missing`, which does not exist at line: 5"},
      {joint("p", "fixed", "base", "orphan") + "\n" + joint("b", "fixed", "y", "x") + "\n" + joint("c", "fixed", "x", "y"),
       "joints `b`, `c` form a cycle at line: 6"},
      {joint("p", "fixed", "base", "orphan") + "\n" + joint("c", "revolute", "y", "y"), "joint `c` forms a cycle at line: 6"},
      {joint("c", "fixed", "y", "x") + "\n" + joint("b", "fixed", "orphan", "y") + "\n" + joint("a", "fixed", "x", "orphan"),
       "joints `c`, `a`, `b` form a cycle at line: 5"},
  };
  for (const auto& c : cases) EXPECT_EQ(compile_error(robot(links + c.joints)), c.error) << c.joints;
}

// A function that called itself once per link would need 10000 nested frames here, so building,
// compiling and walking the chain have to work with loops.
TEST(CompileWorld, LongChainsCompileWithoutRecursion) {
  constexpr int n = 10000;
  std::string body = R"(<link name="l0"/>)";
  for (int i = 1; i < n; ++i) {
    body += fmt::format(R"(<link name="l{}"/>)", i);
    body += joint(fmt::format("j{}", i), "revolute", fmt::format("l{}", i - 1), fmt::format("l{}", i));
  }
  const auto out = compile(robot(body));
  std::size_t depth = 0;
  // The walk counts the steps between links and stops at the first link without children, so n
  // links give n - 1.
  for (const auto* link = &out.world.hierarchy.bodies.at(0).link; !link->children.empty(); link = &link->children[0]) {
    ++depth;
  }
  EXPECT_EQ(depth, static_cast<std::size_t>(n - 1));
  // The text has no transmissions, yet there are as many actuators as revolute joints.
  EXPECT_EQ(out.world.actuators.size(), static_cast<std::size_t>(n - 1));
}

}  // namespace
}  // namespace urdf2vsd::convert::world
