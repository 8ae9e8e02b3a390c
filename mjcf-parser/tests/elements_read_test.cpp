// Reading element records: defaults at the end of an element, lists gathered in
// document order, required attributes, enumeration texts and refused children.

#include "elements_support.hpp"

#include "mjcf_parser/read_mujoco.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace mjcf_parser::model {
namespace {

using ::testing::HasSubstr;
using testing::doc;
using testing::read_model;

// Reads with read_tracked alone rather than through parse_extended_buf, so the text comes from the
// reader itself and not from the checks of the whole entry. A document that reads without error
// gives "", which cannot contain a non-empty expected message, so an unexpected success still
// fails the case.
std::string read_error(std::string_view xml) {
  auto read = read_tracked<Mujoco>(xml);
  return read ? std::string() : read.error().message();
}

// A section that is absent leaves its list empty, so the result must compare equal to a
// value-initialised Mujoco. The next test covers the other half: a section that is present but
// empty adds one item.
TEST(ReadTest, EmptyRootHasNoSections) {
  const Mujoco m = read_model("<mujoco/>");
  EXPECT_EQ(m, Mujoco{});
}

TEST(ReadTest, EmptySectionsAddItemsWithDefaults) {
  const Mujoco m = read_model(doc("<visual/><sensor/><option/><custom/><contact/><statistic/>"));
  ASSERT_EQ(m.visual.size(), 1u);
  EXPECT_EQ(m.visual[0], Visual{});
  // Equality with Visual{} would still hold if a default changed in the reader and in the record
  // together. These four literals pin the actual values, so such a change shows up here.
  EXPECT_EQ(m.visual[0].tonemapping.method, ToneMappingMethod::None);
  EXPECT_EQ(m.visual[0].head_light.active, 1);
  EXPECT_EQ(m.visual[0].map.z_near, 0.01f);
  EXPECT_EQ(m.visual[0].ssgi.r_ray_count, 64u);
  EXPECT_EQ(m.sensor, std::vector<SensorSet>{SensorSet{}});
  EXPECT_EQ(m.options, std::vector<MjcfOption>{MjcfOption{}});
  EXPECT_EQ(m.custom.size(), 1u);
  EXPECT_EQ(m.contact.size(), 1u);
  EXPECT_EQ(m.statistic.size(), 1u);
}

TEST(ReadTest, ChildrenOfOneTagFormOneListInDocumentOrder) {
  // Items of the same tag are deliberately separated by another one: touch stands between two
  // jointpos, map between two probes, and joint between two nested defaults. The reader has to go
  // on with the list it began instead of treating the second run as a duplicate.
  const Mujoco m = read_model(doc(
      "<sensor><jointpos joint=\"j1\"/><touch site=\"s1\"/><jointpos joint=\"j2\" user=\"1 2 3\"/></sensor>"
      "<visual><probe texture=\"a\"/><map/><probe texture=\"b\"/></visual>"
      "<default><default class=\"x\"/><joint damping=\"1\"/><default class=\"y\"/></default>"));
  const SensorSet& s = m.sensor.at(0);
  ASSERT_EQ(s.jointposes.size(), 2u);
  EXPECT_EQ(s.jointposes[1].joint, "j2");
  EXPECT_EQ(s.jointposes[1].users, (std::vector<std::uint32_t>{1, 2, 3}));
  // A list attribute that is not written gives an empty list, while user="1 2 3" on the second
  // sensor gives three numbers.
  EXPECT_TRUE(s.jointposes[0].users.empty());
  EXPECT_EQ(s.touchs.at(0).site, "s1");
  EXPECT_EQ(m.visual.at(0).probes.size(), 2u);
  // The default classes are looked at in the record as the reader leaves it, without the later
  // steps of parse_extended_buf. The nesting of the classes is therefore still the nesting of the
  // document.
  auto raw = read_tracked<Mujoco>(doc("<default><default class=\"x\"/><joint damping=\"1\"/><default class=\"y\"/></default>"));
  ASSERT_TRUE(raw);
  const auto& top = raw->default_.at(0);
  // Classes x and y gather into one list although joint stands between them, so index 1 is y. The
  // joint template is a single member reached through a pointer-like access, not a list.
  ASSERT_EQ(top.default_.size(), 2u);
  EXPECT_EQ(top.default_[1].class_, "y");
  EXPECT_EQ(top.joint->damping, 1.0f);
}

TEST(ReadTest, EnumerationTexts) {
  const Mujoco m = read_model(doc(
      "<compiler eulerseq=\"xyz\" angle=\"radian\"/>"
      "<asset><texture name=\"t\" type=\"2d\" file=\"t.png\" colorspace=\"sRGB\"/>"
      "<material name=\"m\"><layer texture=\"t\" role=\"Normal\"/><layer texture=\"t\" role=\"unknown\"/>"
      "<layer texture=\"t\" role=\"detailnormal\"/></material></asset>"
      "<actuator><general dyntype=\"muscle\" gaintype=\"user\" biastype=\"affine\"/></actuator>"
      "<sensor><lidar asset=\"a\" site=\"s\" exclude=\"parentbody\"/>"
      "<contact data=\"found force\" reduce=\"netforce\"/></sensor>"));
  EXPECT_EQ(m.compiler.at(0).euler_seq, EulerSeq::xyz);
  EXPECT_EQ(m.asset.at(0).textures.at(0).type_, TextureType::D2);
  EXPECT_EQ(m.asset.at(0).textures.at(0).color_space, ColorSpace::Srgb);
  const auto& layers = m.asset.at(0).materials.at(0).layers;
  // Role is the lenient enumeration here: "Normal" does not match because letter case counts, and
  // it falls back to Unknown instead of failing. The written word "unknown" gives the same value,
  // and "detailnormal" shows that an exact word is still recognised.
  EXPECT_EQ(layers.at(0).role, MaterialRole::Unknown);
  EXPECT_EQ(layers.at(1).role, MaterialRole::Unknown);
  EXPECT_EQ(layers.at(2).role, MaterialRole::DetailNormal);
  // Actuators of different kinds share one list of variants. std::get throws if the first entry
  // was read as another kind, which fails the test.
  const General& general = std::get<General>(m.actuator.at(0).actuators.at(0));
  EXPECT_EQ(general.dyntype, DynType::Muscle);
  EXPECT_EQ(general.gaintype, GainType::User);
  EXPECT_EQ(m.sensor.at(0).lidars.at(0).exclude, LidarExclude::ParentBody);
  // One attribute can hold several words separated by spaces. "found force" becomes two
  // enumerators, kept in the order written.
  EXPECT_EQ(m.sensor.at(0).contacts.at(0).data,
            (std::vector<ContactSensorData>{ContactSensorData::Found, ContactSensorData::Force}));
  EXPECT_EQ(m.asset.at(0).textures.size(), 1u);
  // A texture without a type attribute gets Cube, so the default is not the 2d type used in the
  // document above.
  EXPECT_EQ(read_model(doc("<asset><texture name=\"c\" file=\"c.png\"/></asset>")).asset.at(0).textures.at(0).type_,
            TextureType::Cube);
}

// One refused document. The text in what serves as the printed name of the case as well as the
// note on a failed expectation.
struct ReadFailure {
  const char* what;
  std::string xml;
  std::string message;  // the reader's message, after the position prefix
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ReadFailure. Without it the parameter would be printed as raw bytes.
void PrintTo(const ReadFailure& c, std::ostream* os) { *os << c.what; }

class ReadFailureTest : public ::testing::TestWithParam<ReadFailure> {};

// The reader's message stands behind a position prefix, so it is searched for as a substring. That
// also lets a case give only the start of a long message, as the short euler sequence does.
TEST_P(ReadFailureTest, FailsWhileReading) {
  EXPECT_THAT(read_error(GetParam().xml), HasSubstr(GetParam().message)) << GetParam().what;
}

// The cases fall into words outside an enumeration, values of the wrong length or type, missing
// required attributes or children, and children that are refused or repeated. The wording depends
// on the number of accepted words: two are joined as "`none` or `aces`", longer sets start with
// "one of" and list them in declaration order. For ambient="0.2 0.2" the reader counts two numbers
// where three are needed, hence "invalid length 2, expected an array of length 3".
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFailureTest,
    ::testing::Values(
        ReadFailure{"geom type", doc("<worldbody><geom type=\"Box\"/></worldbody>"),
                    "unknown variant `Box`, expected one of `plane`, `hfield`, `sphere`, `capsule`, `cylinder`, "
                    "`box`, `ellipsoid`, `mesh`, `sdf`"},
        ReadFailure{"euler sequence", doc("<compiler eulerseq=\"XYZ\"/>"),
                    "unknown variant `XYZ`, expected one of `zyx`, `zxy`, `yxz`, `yzx`, `xyz`, `xzy`"},
        ReadFailure{"short euler sequence", doc("<compiler eulerseq=\"xy\"/>"), "unknown variant `xy`"},
        ReadFailure{"texture type", doc("<asset><texture type=\"2D\"/></asset>"), "unknown variant `2D`"},
        ReadFailure{"flag", doc("<option><flag gravity=\"off\"/></option>"),
                    "unknown variant `off`, expected `disable` or `enable`"},
        ReadFailure{"tone mapping", doc("<visual><tonemapping method=\"ACES\"/></visual>"),
                    "unknown variant `ACES`, expected `none` or `aces`"},
        ReadFailure{"lidar exclude", doc("<sensor><lidar asset=\"a\" site=\"s\" exclude=\"parent\"/></sensor>"),
                    "unknown variant `parent`"},
        ReadFailure{"tone mapping method", doc("<visual><tonemapping/></visual>"), "missing field `@method`"},
        ReadFailure{"headlight ambient", doc("<visual><headlight ambient=\"0.2 0.2\"/></visual>"),
                    "invalid length 2, expected an array of length 3"},
        ReadFailure{"touch site", doc("<sensor><touch/></sensor>"), "missing field `@site`"},
        ReadFailure{"lidar asset", doc("<sensor><lidar site=\"s\"/></sensor>"), "missing field `@asset`"},
        ReadFailure{"frame objtype", doc("<sensor><framepos objname=\"o\"/></sensor>"), "missing field `@objtype`"},
        ReadFailure{"replicate count", doc("<worldbody><replicate offset=\"0 0 1\"/></worldbody>"),
                    "missing field `@count`"},
        ReadFailure{"replicate child", doc("<worldbody><replicate count=\"2\"><composite/></replicate></worldbody>"),
                    "unknown variant `composite`, expected one of `body`, `replicate`, `frame`, `geom`, `site`, "
                    "`gsplat`, `light`, `camera`, `attach`"},
        ReadFailure{"body child", doc("<worldbody><body><composite/></body></worldbody>"), "unknown variant `composite`"},
        ReadFailure{"actuator child", doc("<actuator><muscle/></actuator>"),
                    "unknown variant `muscle`, expected one of `general`, `motor`, `position`, `velocity`, `adhesion`"},
        ReadFailure{"two geom templates", doc("<default class=\"a\"><geom/><geom/></default>"), "duplicate field `geom`"},
        ReadFailure{"inertial mass", doc("<worldbody><body><inertial pos=\"0 0 0\"/></body></worldbody>"),
                    "missing field `@mass`"},
        ReadFailure{"gsplat asset", doc("<worldbody><gsplat/></worldbody>"), "missing field `@asset`"},
        ReadFailure{"model file", doc("<asset><model name=\"m\"/></asset>"), "missing field `@file`"},
        ReadFailure{"hfield size", doc("<asset><hfield name=\"h\"/></asset>"), "missing field `@size`"},
        ReadFailure{"layer role", doc("<asset><material><layer texture=\"t\"/></material></asset>"),
                    "missing field `@role`"},
        ReadFailure{"tendon joint coef", doc("<tendon><fixed><joint joint=\"j\"/></fixed></tendon>"),
                    "missing field `@coef`"},
        ReadFailure{"joint equality", doc("<equality><joint/></equality>"), "missing field `@joint1`"},
        ReadFailure{"exclude body2", doc("<contact><exclude body1=\"a\"/></contact>"), "missing field `@body2`"},
        ReadFailure{"numeric name", doc("<custom><numeric/></custom>"), "missing field `@name`"},
        ReadFailure{"plugin instance name", doc("<extension><plugin plugin=\"p\"><instance/></plugin></extension>"),
                    "missing field `@name`"},
        ReadFailure{"extension without plugin", doc("<extension/>"), "missing field `plugin`"},
        ReadFailure{"sensor user", doc("<sensor><touch site=\"s\" user=\"-1\"/></sensor>"),
                    "invalid type: string \"-1\", expected u32"}));

// Each template kind appears once, since a second one of the same kind is refused, as the "two
// geom templates" case shows. The read error is streamed into the assertion so that a refused kind
// is named in the output.
TEST(ReadTest, DefaultWithEveryTemplateKind) {
  auto read = read_tracked<Mujoco>(doc(
      "<default><equality/><tendon/><site/><camera/><adhesion/><velocity/><position/><motor/><general/>"
      "<material/><mesh/><light/><joint/><geom/></default>"));
  ASSERT_TRUE(read) << read.error().message();
  const auto& d = read->default_.at(0);
  // An element without attributes must still leave its member set. A template that was skipped as
  // an unknown name would read without error and be noticed only here.
  EXPECT_TRUE(d.geom && d.joint && d.light && d.mesh && d.material && d.general && d.motor && d.position &&
              d.velocity && d.adhesion && d.camera && d.site && d.tendon && d.equality);
}

// Checks how position and velocity counts add up through nested bodies, frames and replicates.
TEST(ReadTest, CoordinateCountsOfTreeNodes) {
  const Mujoco m = read_model(doc(
      "<worldbody><replicate count=\"3\"><body><freejoint/><joint type=\"ball\"/><joint/>"
      "<frame><body><joint type=\"slide\"/></body></frame></body></replicate></worldbody>"
      "<keyframe><key qpos=\"0 1 x\"/></keyframe>"));
  const TreeNode& replicate = m.bodies.at(0).child_nodes.at(0);
  const TreeNode& body = std::get<Replicate>(replicate).nodes.at(0);
  // A free joint has 7 position values (3 for the place, 4 for the quaternion), a ball joint 4,
  // the joint without a type 1, and the slide joint 1, which is 13. The slide joint sits in a body
  // inside a frame, so the count has to descend through both.
  EXPECT_EQ(body.nqpos(), 7u + 4 + 1 + 1);
  // Velocities use 3 values for a rotation where positions use 4, so the same joints give 6 + 3 +
  // 1 + 1 = 11.
  EXPECT_EQ(body.nqvel(), 6u + 3 + 1 + 1);
  // A replicate multiplies the sum of its children by count: 3 * 13 = 39 positions and 3 * 11 = 33
  // velocities.
  EXPECT_EQ(replicate.nqpos(), 3 * body.nqpos());
  EXPECT_EQ(replicate.nqvel(), 3 * body.nqvel());
  // The qpos of a key is kept as text, so "0 1 x" passes even though x is not a number.
  EXPECT_EQ(m.keyframe.at(0).key.at(0).qpos, "0 1 x");
}

// A spatial tendon neither fails the read nor lands in the list of fixed tendons, so that list
// holds just the one named t.
TEST(ReadTest, TendonMaterialIsAnAttributeAndOtherTendonChildrenAreSkipped) {
  const Mujoco m = read_model(doc("<tendon><fixed name=\"t\" material=\"steel\"/><spatial name=\"s\"/></tendon>"));
  ASSERT_EQ(m.tendon.at(0).fixed.size(), 1u);
  EXPECT_EQ(m.tendon.at(0).fixed[0].material, "steel");
}

TEST(ReadTest, UnknownNamesAreSkipped) {
  // Names the reader does not know are passed over at several depths: a whole section, an
  // attribute, and a child of a default or sensor. This differs from bodies, replicates and
  // actuators, where an unlisted child is an error, as the "actuator child" case shows.
  const Mujoco m = read_model(doc(
      "<size njmax=\"10\"/><Option timestep=\"1\"/><default class=\"a\" childclass=\"b\"><foo/></default>"
      "<sensor><rangefinder site=\"s\"/><touch site=\"s\"/></sensor>"
      "<actuator><motor site=\"s\"/></actuator>"));
  // Element names match by exact letter case, so <Option> is not the option section and adds no
  // item.
  EXPECT_TRUE(m.options.empty());
  EXPECT_EQ(m.sensor.at(0).touchs.size(), 1u);
  EXPECT_EQ(m.actuator.at(0).actuators.size(), 1u);
}

}  // namespace
}  // namespace mjcf_parser::model
