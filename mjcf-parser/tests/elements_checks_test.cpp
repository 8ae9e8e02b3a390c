// Every check message of the element records and of the whole model, each case
// one small document read through the whole entry.

#include "elements_support.hpp"

#include <gtest/gtest.h>

#include <string>

namespace mjcf_parser::model {
namespace {

using testing::doc;
using testing::failure_of;

// One row of the tables below: a document fragment and the outcome expected from reading it. The
// rows use aggregate initialization, so the order of the fields must stay as it is.
struct CheckCase {
  // Label shown for the case, both in the parameter's printout and after a failed comparison; it
  // takes no part in the check.
  const char* what;
  std::string sections;  // the content of `<mujoco>`
  // Compared as a whole string, so trailing blanks count. Many messages end with a blank and the
  // element's __info text; a case without that attribute therefore ends in the bare blank, as in
  // "mass should not be negative ".
  std::string message;   // "" = passes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CheckCase. It prints the label in place of the raw bytes the library falls back on for a type it
// cannot print.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }

// Sections of the document a case holds; the test wraps them in `<mujoco>`.
std::string world(const std::string& inner) { return "<worldbody>" + inner + "</worldbody>"; }
// For elements the world body refuses, such as joints and inertials, which need an ordinary body
// around them to reach their own checks.
std::string body(const std::string& inner) { return world("<body name=\"b\">" + inner + "</body>"); }
// Can be joined with other sections by +, since each helper returns a std::string; a splat, for
// instance, needs its cloud asset and its world element in one document.
std::string asset(const std::string& inner) { return "<asset>" + inner + "</asset>"; }
std::string sensor(const std::string& inner) { return "<sensor>" + inner + "</sensor>"; }
std::string visual(const std::string& inner) { return "<visual>" + inner + "</visual>"; }
std::string actuator(const std::string& inner) { return "<actuator>" + inner + "</actuator>"; }
std::string equality(const std::string& inner) { return "<equality>" + inner + "</equality>"; }
// Turns a literal into a std::string so that it can be joined with + to another section, which two
// bare literals cannot. It serves sections without a helper of their own and those whose
// attributes sit on the section's own tag, such as pos on worldbody.
std::string section(const char* text) { return text; }

// Beginning shared by the connect and weld messages. A case appends the element's tag, its quoted
// name or the word unnamed, and a blank before the info text.
const std::string kSame = "Equality constraint cannot connect the same body: a in ";

// Holds no state; it binds the parameter type, and every table below feeds this one suite. The
// prefixes of the tables must differ from each other, as GoogleTest builds the test names from
// them.
class ChecksTest : public ::testing::TestWithParam<CheckCase> {};

// Runs once per row and compares one message, so a row whose fragment breaks several rules also
// fixes which of them is reported first. Changing the order of checks can therefore fail rows
// whose own rule is unchanged.
TEST_P(ChecksTest, GivesTheFirstFailure) {
  const CheckCase& c = GetParam();
  // doc makes a whole document of the fragment and failure_of gives the text of its failure, or an
  // empty string when it is read without one; passing rows thus go through the same comparison.
  EXPECT_EQ(failure_of(doc(c.sections)), c.message) << c.what;
}

// Each refused row sets one thing that belongs on an ordinary body: a pose, a child class, a joint
// or an inertial. These messages carry no info text, so they end without a blank. Attributes count
// as set even when the value changes nothing, as the quaternion 1 0 0 0 is the identity and is
// still refused. The childclass row also declares the class it names, so that the reference has
// something to resolve to. The last row shows that a name and xyaxes are let through.
INSTANTIATE_TEST_SUITE_P(
    WorldBody, ChecksTest,
    ::testing::Values(
        CheckCase{"childclass", section("<default class=\"a\"/><worldbody childclass=\"a\"/>"),
                  "WorldBody should not have child_class"},
        CheckCase{"joints", world("<joint/>"), "WorldBody should not have joints"},
        CheckCase{"pos", section("<worldbody pos=\"0 0 1\"/>"), "WorldBody should not have pos"},
        CheckCase{"quat", section("<worldbody quat=\"1 0 0 0\"/>"), "WorldBody should not have quat"},
        CheckCase{"euler", section("<worldbody euler=\"0 0 1\"/>"), "WorldBody should not have euler"},
        CheckCase{"axisangle", section("<worldbody axisangle=\"0 0 1 1\"/>"), "WorldBody should not have axis_angle"},
        CheckCase{"inertial", world("<inertial pos=\"0 0 0\" mass=\"1\" diaginertia=\"1 1 1\"/>"),
                  "WorldBody should not have inertial"},
        CheckCase{"freejoint", world("<freejoint/>"), "WorldBody should not have free_joint"},
        CheckCase{"name and xyaxes pass", section("<worldbody name=\"w\" xyaxes=\"1 0 0 0 1 0\"/>"), ""}));

// A ball joint's range has to start at 0, so 0 1 passes and -1 1 fails; for a joint without a type
// the comparison is strict and 1 1 fails. A zero axis is refused there but passes on a ball joint.
// A zero light direction is refused, while one of length 0.001 passes. nearz must be above 0, so 0
// itself fails. The target row expects the whole light record in the message, so adding, renaming
// or reordering its printed fields changes that text. The opacity of 1 in the last row is the
// upper bound and still allowed.
INSTANTIATE_TEST_SUITE_P(
    BodyTree, ChecksTest,
    ::testing::Values(
        CheckCase{"ball range from 0", body("<joint type=\"ball\" range=\"0 1\"/>"), ""},
        CheckCase{"ball range from -1", body("<joint name=\"j\" type=\"ball\" range=\"-1 1\"/>"),
                  "The first range parameter should be set to 0 for ball joints: \"j\" "},
        CheckCase{"equal range", body("<joint range=\"1 1\"/>"),
                  "The first range parameter should be less than the second parameter for joint: unnamed "},
        CheckCase{"actuatorfrcrange", body("<joint actuatorfrcrange=\"2 1\"/>"),
                  "The first actuatorfrcrange parameter should be less than the second parameter for joint: unnamed "},
        CheckCase{"zero axis", body("<joint axis=\"0 0 0\"/>"), "axis too small in joint: unnamed "},
        CheckCase{"zero axis of a ball", body("<joint type=\"ball\" axis=\"0 0 0\"/>"), ""},
        CheckCase{"springdamper", body("<joint springdamper=\"1 0\"/>"),
                  "The values of springdamper should be positive "},
        CheckCase{"inertial without inertia", body("<inertial pos=\"0 0 0\" mass=\"1\"/><geom size=\"1\"/>"),
                  "Missing Attribute: `either diag_inertia or full_inertia must be specified for inertia element `"},
        CheckCase{"negative inertia",
                  body("<inertial pos=\"0 0 0\" mass=\"1\" diaginertia=\"1 -1 1\" __info=\"at line: 3\"/>"),
                  "Invalid attribute value: `inertia`.`diag_inertia` = `negative inertia is not allowed: "
                  "[1.0, -1.0, 1.0] at line: 3`"},
        CheckCase{"zero light dir", body("<light dir=\"0 0 0\"/>"), "Invalid attribute value: `light`.`dir` = `[0.0, 0.0, 0.0]`"},
        CheckCase{"small light dir", body("<light dir=\"0 0.001 0\"/>"), ""},
        CheckCase{"light target", body("<light name=\"l\" mode=\"targetbody\" __info=\"at line: 2\"/>"),
                  "target should be set when mode is target Light { name: Some(\"l\"), class: None, mode: "
                  "Some(targetbody), target: None, light_type: None, directional: None, castshadow: None, dir: None, "
                  "pos: None, cutoff: None, range: None, bulbradius: None, attenuation: None, intensity: None, "
                  "ambient: None, diffuse: None, specular: None, info: \"at line: 2\", innerangle: None, nearz: None }"},
        CheckCase{"light range", body("<light range=\"-1\"/>"), "range should not be negative "},
        CheckCase{"light bulbradius", body("<light bulbradius=\"-1\"/>"), "bulbradius should not be negative "},
        CheckCase{"light intensity", body("<light intensity=\"-1\"/>"), "intensity should not be negative "},
        CheckCase{"light cutoff", body("<light cutoff=\"-1\"/>"), "cutoff should not be negative "},
        CheckCase{"light innerangle", body("<light innerangle=\"-1\"/>"), "innerangle should not be negative "},
        CheckCase{"light attenuation", body("<light attenuation=\"1 -1 0\"/>"),
                  "attenuation should not contain negative values "},
        CheckCase{"light nearz", body("<light nearz=\"0\"/>"), "nearz should be positive "},
        CheckCase{"camera target", body("<camera mode=\"targetbodycom\"/>"), "target should be set when mode is target "},
        CheckCase{"replicate count", world("<replicate count=\"0\"/>"), "Replicate count must be greater than 0 "},
        CheckCase{"attach model", world("<attach model=\"\"/>"),
                  "attach element must have a non-empty 'model' attribute "},
        CheckCase{"splat passes", asset("<gsplat name=\"c\" file=\"c.ply\"/>") +
                                      world("<gsplat asset=\"c\" opacity=\"1\"/>"), ""}));

// Declares the cloud asset c beside the splat, so that a case with asset="c" cannot fail for
// naming an unknown asset and the attribute under test decides the outcome. The caller passes the
// attributes of the world element, not of the asset.
std::string splat(const std::string& attributes) {
  return "<asset><gsplat name=\"c\" file=\"c.ply\"/></asset><worldbody><gsplat " + attributes + "/></worldbody>";
}

// Most values sit at a limit: a splatscale of 0 is refused because it must be positive, and 8 is
// the first group too large. One bad component is enough to refuse scale, as in 1 0 1. An opacity
// of 1.5 is above the closed range from 0 to 1, whose upper end passes in the body tree table. The
// empty asset gets a message of its own rather than the one about an unknown asset, so it is
// caught before names are looked up.
INSTANTIATE_TEST_SUITE_P(
    Splats, ChecksTest,
    ::testing::Values(
        CheckCase{"empty asset", splat("asset=\"\""), "gsplat element must have a non-empty 'asset' attribute "},
        CheckCase{"opacity", splat("asset=\"c\" opacity=\"1.5\""), "gsplat opacity must be finite and in [0, 1] "},
        CheckCase{"splatscale", splat("asset=\"c\" splatscale=\"0\""), "gsplat splatscale must be finite and positive "},
        CheckCase{"scale", splat("asset=\"c\" scale=\"1 0 1\""), "gsplat scale must contain finite positive values "},
        CheckCase{"group", splat("asset=\"c\" group=\"8\""), "gsplat group must be smaller than 8 "}));

// A geom without a type is a sphere, so the bare one fails on its size. Missing sizes count as 0:
// a capsule with size 1 lacks its second number, yet passes with fromto, and a box with 1 1 lacks
// its third. The ellipsoid row needs a test that also rejects NaN, for which a plain check for
// values at or below 0 is false. A mesh geom may carry an hfield as well if it names its mesh,
// while a sphere may not. Mesh m is declared in no row; those that pass show that the name is not
// looked up.
INSTANTIATE_TEST_SUITE_P(
    Geoms, ChecksTest,
    ::testing::Values(
        CheckCase{"condim", world("<geom condim=\"2\" size=\"1\"/>"), "condim must be 1, 3, 4 or 6 "},
        CheckCase{"unset condim", world("<geom size=\"1\"/>"), ""},
        CheckCase{"size length", world("<geom type=\"capsule\" size=\"1 2 3 4\"/>"), "size length should <=3 "},
        CheckCase{"empty mesh", world("<geom mesh=\"\"/>"), "mesh should not be empty "},
        CheckCase{"hfield type", world("<geom type=\"hfield\"/>"), "hfield geom should define hfield "},
        CheckCase{"mesh type", world("<geom type=\"mesh\"/>"), "mesh geom should define mesh "},
        CheckCase{"empty hfield", world("<geom type=\"hfield\" hfield=\"\"/>"), "hfield should not be empty "},
        CheckCase{"mesh with hfield", world("<geom type=\"mesh\" hfield=\"h\"/>"), "mesh geom should define mesh "},
        CheckCase{"mesh and hfield pass", world("<geom type=\"mesh\" hfield=\"h\" mesh=\"m\"/>"), ""},
        CheckCase{"hfield on a sphere", world("<geom hfield=\"h\" size=\"1\"/>"),
                  "hfield should only be set on hfield geoms "},
        CheckCase{"fromto on a sphere", world("<geom fromto=\"0 0 0 1 0 0\" size=\"1\"/>"),
                  "fromto requires capsule, cylinder, box or ellipsoid geom "},
        CheckCase{"fromto with mesh", world("<geom type=\"box\" mesh=\"m\" fromto=\"0 0 0 1 0 0\"/>"),
                  "fromto cannot be used with mesh geoms "},
        CheckCase{"fromto identical", world("<geom type=\"capsule\" size=\"1\" fromto=\"1 1 1 1 1 1\"/>"),
                  "fromto points should not be identical "},
        CheckCase{"mass", world("<geom size=\"1\" mass=\"-1\"/>"), "mass should not be negative "},
        CheckCase{"NaN mass", world("<geom name=\"g\" size=\"1\" mass=\"nan\"/>"),
                  "mass should be a number, not NaN, in geom \"g\" "},
        CheckCase{"NaN density", world("<geom size=\"1\" density=\"nan\"/>"),
                  "density should be a number, not NaN, in geom without a name "},
        CheckCase{"density", world("<geom size=\"1\" density=\"-1\"/>"), "density should not be negative "},
        CheckCase{"sphere", world("<geom/>"), "Sphere size must be positive "},
        CheckCase{"capsule", world("<geom type=\"capsule\" size=\"1\"/>"), "Capsule size must be positive "},
        CheckCase{"capsule with fromto", world("<geom type=\"capsule\" size=\"1\" fromto=\"0 0 0 0 0 1\"/>"), ""},
        CheckCase{"cylinder", world("<geom type=\"cylinder\" size=\"1 0\"/>"), "Cylinder size must be positive "},
        CheckCase{"box", world("<geom type=\"box\" size=\"1 1\"/>"), "Box size must be positive "},
        CheckCase{"ellipsoid", world("<geom type=\"ellipsoid\" size=\"1 1 nan\"/>"),
                  "Ellipsoid size must be positive "},
        CheckCase{"sdf", world("<geom type=\"sdf\"/>"), "SDF geom must have a mesh attribute "},
        CheckCase{"sdf with mesh", world("<geom type=\"sdf\" mesh=\"m\"/>"), ""}));

// Ten vertex numbers are reported as not divisible by 3 before their 3 whole vertices are found
// too few. With 4 vertices, 8 texcoord numbers get past the length rule and 1.5 then breaks the
// range, while 6 fail on length; the largest valid face index is 3. Face text x passes without
// vertices because it is not parsed then. An inline hfield of 2 rows and 3 columns needs 6 values,
// and 65536 by 65536 must be multiplied in more than 32 bits, where it would wrap to 0. Cloud
// extensions match regardless of case.
INSTANTIATE_TEST_SUITE_P(
    Assets, ChecksTest,
    ::testing::Values(
        CheckCase{"mesh without name or file", asset("<mesh vertex=\"0 0 0\"/>"), "name or file should be set "},
        CheckCase{"mesh with only a name", asset("<mesh name=\"m\"/>"), "file or vertex datas, only one should be set "},
        CheckCase{"mesh with only texcoord", asset("<mesh name=\"m\" texcoord=\"0 0\"/>"), ""},
        CheckCase{"mesh with file and vertex", asset("<mesh file=\"m.obj\" vertex=\"0 0 0\"/>"),
                  "file or vertex datas, only one should be set "},
        CheckCase{"three vertices", asset("<mesh name=\"m\" vertex=\"0 0 0 1 0 0 0 1 0\"/>"),
                  "Vertex length:3 should be at least 4 "},
        CheckCase{"ten numbers", asset("<mesh name=\"m\" vertex=\"0 0 0 1 0 0 0 1 0 1\"/>"),
                  " Vertex length:10 should be multiple of 3 "},
        CheckCase{"texcoord count", asset("<mesh name=\"m\" vertex=\"0 0 0 1 0 0 0 1 0 0 0 1\" texcoord=\"0 0 0 0 0 0\"/>"),
                  "Texcoord length:6 should be multiple of 6*nvertex:4 "},
        CheckCase{"texcoord range",
                  asset("<mesh name=\"m\" vertex=\"0 0 0 1 0 0 0 1 0 0 0 1\" texcoord=\"0 0 0 0 0 0 0 1.5\"/>"),
                  " texcoord value should in [0,1]  "},
        CheckCase{"normal count", asset("<mesh name=\"m\" vertex=\"0 0 0 1 0 0 0 1 0 0 0 1\" normal=\"0 0 1\"/>"),
                  "Normal length:3 is not equal to vertex length:12 "},
        CheckCase{"face count", asset("<mesh name=\"m\" vertex=\"0 0 0 1 0 0 0 1 0 0 0 1\" face=\"0 1\"/>"),
                  "Face length:2 should be multiple of 3 "},
        CheckCase{"face index", asset("<mesh name=\"m\" vertex=\"0 0 0 1 0 0 0 1 0 0 0 1\" face=\"0 1 4\"/>"),
                  "Face index should be less than nvertex:4 "},
        CheckCase{"face without vertex", asset("<mesh name=\"m\" face=\"x\"/>"), ""},
        CheckCase{"unparsable vertex", asset("<mesh name=\"m\" vertex=\"0 0 x\"/>"),
                  "faild to parse vec from:x invalid float literal"},
        CheckCase{"unnamed skybox without builtin", asset("<texture type=\"skybox\"/>"),
                  "file should be set when builtin is none, "},
        CheckCase{"unnamed 2d texture", asset("<texture type=\"2d\" builtin=\"flat\" width=\"1\" height=\"1\"/>"),
                  "name or file should be set (except for skybox), "},
        CheckCase{"2d checker without height", asset("<texture name=\"t\" type=\"2d\" builtin=\"checker\" width=\"512\"/>"),
                  "invalid width or height for builtin texture, "},
        CheckCase{"cube checker without height", asset("<texture name=\"t\" builtin=\"checker\" width=\"512\"/>"), ""},
        CheckCase{"dynamic with zero height",
                  asset("<texture name=\"t\" type=\"2d\" builtin=\"dynamic\" width=\"8\" height=\"0\"/>"),
                  "dynamic texture requires positive width and height, "},
        CheckCase{"texture with file", asset("<texture file=\"t.png\" builtin=\"dynamic\"/>"), ""},
        CheckCase{"reflectance 1", asset("<material name=\"m\" reflectance=\"1\"/>"), ""},
        CheckCase{"reflectance", asset("<material name=\"m\" reflectance=\"1.2\"/>"),
                  "reflectance should be between 0 and 1: 1.2 "},
        CheckCase{"metallic", asset("<material name=\"m\" metallic=\"-0.0001\"/>"),
                  "metallic should be between 0 and 1: -0.0001 "},
        CheckCase{"roughness", asset("<material name=\"m\" roughness=\"2\"/>"),
                  "roughness should be between 0 and 1: 2 "},
        CheckCase{"emissionintensity", asset("<material name=\"m\" emissionintensity=\"-0.5\"/>"),
                  "emission intensity should be greater than or equal 0: -0.5 "},
        CheckCase{"texture and layer",
                  asset("<material texture=\"t\"><layer texture=\"u\" role=\"rgb\"/></material>"),
                  "Material  cannot have both texture and layer "},
        CheckCase{"hfield without name", asset("<hfield size=\"1 1 1 1\"/>"), "name or file should be set, "},
        CheckCase{"hfield elevation", asset("<hfield name=\"h\" nrow=\"2\" ncol=\"3\" elevation=\"1 2 3 4 5\" size=\"1 1 1 1\"/>"),
                  "elevation size:5 should match num of col*row:6, "},
        CheckCase{"hfield large grid", asset("<hfield name=\"h\" nrow=\"65536\" ncol=\"65536\" elevation=\"1\" size=\"1 1 1 1\"/>"),
                  "elevation size:1 should match num of col*row:4294967296, "},
        CheckCase{"hfield without rows", asset("<hfield name=\"h\" ncol=\"3\" elevation=\"1\" size=\"1 1 1 1\"/>"),
                  "inline hfield needs nrow "},
        CheckCase{"cloud name", asset("<gsplat name=\"\" file=\"c.ply\"/>"),
                  "gsplat asset must have a non-empty 'name' attribute "},
        CheckCase{"cloud file", asset("<gsplat name=\"c\" file=\"\"/>"), "gsplat asset must have a non-empty 'file' attribute "},
        CheckCase{"cloud upper-case extension", asset("<gsplat name=\"c\" file=\"c.GCloud\"/>"), ""},
        CheckCase{"cloud extension", asset("<gsplat name=\"c\" file=\"c.splat\"/>"),
                  "gsplat asset file must use .ply or .gcloud extension "},
        CheckCase{"cloud without extension", asset("<gsplat name=\"c\" file=\"dir/c\"/>"),
                  "gsplat asset file must use .ply or .gcloud extension "}));

// Rows without a pattern are treated as grid, as the grid wording of their messages shows. The
// hzrange bounds may be equal, so 10 10 passes, but 0 10 fails since both must be positive. The
// rings row with an infinite hrange has no elevations either and expects the hrange message, so
// the range is checked before the elevations. In a grid the elevations attribute is judged by its
// presence: an empty list is already refused there, whereas rings need at least one value. A
// reportrate excludes hscan, even though both values are positive.
INSTANTIATE_TEST_SUITE_P(
    Lidars, ChecksTest,
    ::testing::Values(
        CheckCase{"empty name", asset("<lidar name=\"\"/>"), "name should not be empty "},
        CheckCase{"cutoff", asset("<lidar name=\"l\" cutoff=\"0\"/>"), "lidar cutoff must be a positive finite value "},
        CheckCase{"reportrate", asset("<lidar name=\"l\" reportrate=\"inf\"/>"),
                  "lidar reportrate must be a positive finite value "},
        CheckCase{"reportrate and hscan", asset("<lidar name=\"l\" reportrate=\"10\" hscan=\"360\"/>"),
                  "lidar reportrate cannot be combined with hscan "},
        CheckCase{"hzrange descending", asset("<lidar name=\"l\" hzrange=\"20 10\"/>"),
                  "lidar hzrange must contain two positive finite values in non-descending order "},
        CheckCase{"hzrange equal", asset("<lidar name=\"l\" hzrange=\"10 10\"/>"), ""},
        CheckCase{"hzrange from 0", asset("<lidar name=\"l\" hzrange=\"0 10\"/>"),
                  "lidar hzrange must contain two positive finite values in non-descending order "},
        CheckCase{"rings hscan", asset("<lidar name=\"l\" pattern=\"rings\" hscan=\"0\" elevations=\"1\"/>"),
                  "lidar rings hscan must be greater than zero "},
        CheckCase{"rings hrange", asset("<lidar name=\"l\" pattern=\"rings\" hrange=\"0 inf\"/>"),
                  "lidar hrange must contain only finite values "},
        CheckCase{"rings elevations", asset("<lidar name=\"l\" pattern=\"rings\"/>"),
                  "lidar rings elevations must be non-empty "},
        CheckCase{"rings finite elevations", asset("<lidar name=\"l\" pattern=\"rings\" elevations=\"1 nan\"/>"),
                  "lidar rings elevations must contain only finite values "},
        CheckCase{"rings vscan", asset("<lidar name=\"l\" pattern=\"rings\" elevations=\"1 2 3\" vscan=\"4\"/>"),
                  "lidar rings cannot use vscan or vrange "},
        CheckCase{"grid hscan", asset("<lidar name=\"l\" hscan=\"0\"/>"), "lidar grid hscan must be greater than zero "},
        CheckCase{"grid vscan", asset("<lidar name=\"l\" vscan=\"0\"/>"), "lidar grid vscan must be greater than zero "},
        CheckCase{"grid vrange", asset("<lidar name=\"l\" pattern=\"grid\" vrange=\"0 inf\"/>"),
                  "lidar vrange must contain only finite values "},
        CheckCase{"grid elevations", asset("<lidar name=\"l\" elevations=\"\"/>"), "lidar grid cannot use elevations "}));

// Six gear values are the limit. The gear accessor returns a list of seven uncut, so this check is
// what stops such a list in a document. The position rows break several rules at once and fix the
// order: gear comes before the clash of ctrlrange and inheritrange, which comes before the clash
// of kv and dampratio. An actuator's name appears in quotes in its message, and the word unnamed
// without quotes stands in for a missing one. Joint j and body b are not declared in the passing
// rows, so these checks do not resolve targets.
INSTANTIATE_TEST_SUITE_P(
    Actuators, ChecksTest,
    ::testing::Values(
        CheckCase{"six gears", actuator("<motor joint=\"j\" gear=\"1 2 3 4 5 6\"/>"), ""},
        CheckCase{"seven gears", actuator("<motor name=\"m\" gear=\"1 2 3 4 5 6 7\"/>"),
                  "Actuator \"m\"'s gear has too much data "},
        CheckCase{"unnamed", actuator("<general gear=\"1 2 3 4 5 6 7\"/>"), "Actuator unnamed's gear has too much data "},
        CheckCase{"position gear first", actuator("<position gear=\"1 2 3 4 5 6 7 8\" ctrlrange=\"0 1\" inheritrange=\"1\"/>"),
                  "Actuator unnamed's gear has too much data "},
        CheckCase{"ctrlrange and inheritrange",
                  actuator("<position ctrlrange=\"0 1\" inheritrange=\"1\" kv=\"1\" dampratio=\"1\"/>"),
                  "Actuator unnamed has both ctrlrange and inheritrange "},
        CheckCase{"kv and dampratio", actuator("<position kv=\"1\" dampratio=\"1\"/>"),
                  "Actuator unnamed has both kv and dampratio, which are mutually exclusive "},
        CheckCase{"adhesion body", actuator("<adhesion name=\"a\"/>"),
                  "Adhesion Actuator \"a\" should have target body name "},
        CheckCase{"adhesion passes", actuator("<adhesion body=\"b\" gain=\"2\"/>"), ""}));

INSTANTIATE_TEST_SUITE_P(
    Visuals, ChecksTest,
    ::testing::Values(
        CheckCase{"empty visual", visual(""), ""},
        CheckCase{"fovy 0", visual("<global fovy=\"0\" __info=\"at line: 4\"/>"),
                  "visual global fovy should be positive at line: 4"},
        CheckCase{"fovy 200", visual("<global fovy=\"200\"/>"), "perspective visual global fovy should be less than 180 "},
        CheckCase{"orthographic fovy 200", visual("<global fovy=\"200\" orthographic=\"true\"/>"), ""},
        CheckCase{"shadowsize", visual("<quality shadowsize=\"0\"/>"), "visual quality shadowsize should be positive "},
        CheckCase{"pointshadowsize", visual("<quality pointshadowsize=\"0\"/>"),
                  "visual quality pointshadowsize should be positive "},
        CheckCase{"znear 0.5", visual("<map znear=\"0.5\"/>"), ""},
        CheckCase{"znear 0", visual("<map znear=\"0\"/>"), "visual map znear should be positive "},
        CheckCase{"znear 60", visual("<map znear=\"60\"/>"), "visual map zfar should be greater than znear "},
        CheckCase{"fog", visual("<rgba fog=\"1.01 0 0 1\"/>"), "visual rgba fog should be in [0, 1] "},
        CheckCase{"haze", visual("<rgba haze=\"1 1 1 2\" __info=\"at line: 9\"/>"),
                  "visual rgba haze should be in [0, 1] at line: 9"},
        CheckCase{"joint", visual("<rgba joint=\"0 0 0 -1\"/>"), "visual rgba joint should be in [0, 1] "},
        CheckCase{"bv", visual("<rgba bv=\"0 0 nan 1\"/>"), "visual rgba bv should be in [0, 1] "},
        CheckCase{"contactforce", visual("<rgba contactforce=\"2 0 0 1\"/>"),
                  "visual rgba contactforce should be in [0, 1] "}));

// An equality is fixed either by two sites or by bodies. For connect the body form needs body1 and
// anchor, for weld body1 alone is enough, and body2 cannot stand in for body1. Mixing the forms is
// reported before an incomplete one: site2 with an anchor completes neither form and expects the
// message about mixing. The same-body rule comes earlier than the missing anchor, as the connect
// row with body a twice has no anchor. A joint equality passes with a joint that is not declared.
INSTANTIATE_TEST_SUITE_P(
    Equalities, ChecksTest,
    ::testing::Values(
        CheckCase{"connect body and anchor", equality("<connect body1=\"a\" anchor=\"0 0 0\"/>"), ""},
        CheckCase{"connect without anchor", equality("<connect body1=\"a\"/>"),
                  "either site1/site2 or body1/anchor must be defined. "},
        CheckCase{"connect same body", equality("<connect body1=\"a\" body2=\"a\"/>"), kSame + "<connect> unnamed "},
        CheckCase{"connect sites", equality("<connect site1=\"s\" site2=\"t\"/>"), ""},
        CheckCase{"connect one site", equality("<connect site1=\"s\"/>"),
                  "either site1/site2 or body1/anchor must be defined. "},
        CheckCase{"connect sites and anchor", equality("<connect site1=\"s\" site2=\"t\" anchor=\"0 0 0\"/>"),
                  "can't define body/anchor and site1/site2 at the same time. "},
        CheckCase{"connect site2 and anchor", equality("<connect site2=\"t\" anchor=\"0 0 0\"/>"),
                  "can't define body/anchor and site1/site2 at the same time. "},
        CheckCase{"connect only anchor", equality("<connect anchor=\"0 0 0\"/>"),
                  "either site1/site2 or body1/anchor must be defined. "},
        CheckCase{"connect body and site2", equality("<connect body1=\"a\" site2=\"t\"/>"),
                  "can't define body/anchor and site1/site2 at the same time. "},
        CheckCase{"connect only body2", equality("<connect body2=\"a\" anchor=\"0 0 0\"/>"),
                  "either site1/site2 or body1/anchor must be defined. "},
        CheckCase{"weld body1", equality("<weld body1=\"a\"/>"), ""},
        CheckCase{"weld same body", equality("<weld name=\"w\" body1=\"a\" body2=\"a\"/>"), kSame + "<weld> \"w\" "},
        CheckCase{"weld sites and relpose", equality("<weld site1=\"s\" site2=\"t\" relpose=\"0 0 0 1 0 0 0\"/>"),
                  "can't define body/anchor and site1/site2 at the same time. "},
        CheckCase{"weld only anchor", equality("<weld anchor=\"0 0 0\"/>"),
                  "either site1/site2 or body1 and optional (body2, anchor, relpose) must be defined. "},
        CheckCase{"weld nothing", equality("<weld/>"),
                  "either site1/site2 or body1 and optional (body2, anchor, relpose) must be defined. "},
        CheckCase{"joint equality unchecked", equality("<joint joint1=\"j\"/>"), ""}));

// References given as empty strings are refused, and noise may be 0 but not negative. Of geom1 and
// body1 exactly one must be set, likewise of geom2 and body2; an empty body2 satisfies that rule
// and then fails as empty. Noise is checked before these pairs, and a lidar's site before its
// asset. A contact sensor takes both names of one kind or a single site, and mixing kinds is an
// error. The reftype row expects the printed frame record, so that text changes with its fields.
// In the last row two sensors are wrong and the earlier one is reported.
INSTANTIATE_TEST_SUITE_P(
    Sensors, ChecksTest,
    ::testing::Values(
        CheckCase{"empty site", sensor("<touch site=\"\"/>"), "site should not be empty "},
        CheckCase{"noise", sensor("<jointpos joint=\"j\" noise=\"-0.1\"/>"), "noise should not be negative "},
        CheckCase{"noise 0", sensor("<jointpos joint=\"j\" noise=\"0\"/>"), ""},
        CheckCase{"cutoff", sensor("<actuatorfrc actuator=\"a\" cutoff=\"-1\"/>"), "cutoff should not be negative "},
        CheckCase{"empty body", sensor("<subtreecom body=\"\"/>"), "body should not be empty "},
        CheckCase{"empty tendon", sensor("<tendonpos tendon=\"\"/>"), "tendon should not be empty "},
        CheckCase{"frame objname", sensor("<framepos objtype=\"site\" objname=\"\"/>"), "objname should not be empty "},
        CheckCase{"frame refname", sensor("<framepos objtype=\"site\" objname=\"s\" reftype=\"body\" refname=\"\"/>"),
                  "refname should not be empty "},
        CheckCase{"frame reftype alone", sensor("<framepos objtype=\"xbody\" objname=\"s\" reftype=\"body\" user=\"1 2\"/>"),
                  "reftype and refname should be set togethor SensorFrame { object_type: Xbody, object_name: \"s\", "
                  "ref_type: Some(Body), ref_name: None, name: None, noise: None, cutoff: None, users: [1, 2], info: \"\" }"},
        CheckCase{"frame both", sensor("<framepos objtype=\"site\" objname=\"s\" reftype=\"body\" refname=\"b\"/>"), ""},
        CheckCase{"distance geom1 and body1", sensor("<distance geom1=\"a\" body1=\"b\" geom2=\"c\"/>"),
                  "exactly one of geom1 and body1 should be set "},
        CheckCase{"distance second", sensor("<distance geom1=\"a\"/>"), "exactly one of geom2 and body2 should be set "},
        CheckCase{"distance noise first", sensor("<distance noise=\"-1\"/>"), "noise should not be negative "},
        CheckCase{"distance empty", sensor("<normal geom1=\"a\" body2=\"\"/>"), "body2 should not be empty "},
        CheckCase{"contact geoms", sensor("<contact geom1=\"a\" geom2=\"b\"/>"), ""},
        CheckCase{"contact geom1", sensor("<contact geom1=\"a\"/>"), "geom2 must be set if geom1 is set"},
        CheckCase{"contact geoms and site", sensor("<contact geom1=\"a\" geom2=\"b\" site=\"s\"/>"),
                  "geom,body,subtree,site cannot be set together in contact sensor "},
        CheckCase{"contact body1", sensor("<contact body1=\"a\"/>"), "body2 must be set if body1 is set"},
        CheckCase{"contact subtree1", sensor("<contact subtree1=\"a\"/>"), "subtree2 must be set if subtree1 is set"},
        CheckCase{"contact subtrees and body2", sensor("<contact subtree1=\"a\" subtree2=\"b\" body2=\"c\"/>"),
                  "geom,body,subtree,site cannot be set together in contact sensor "},
        CheckCase{"contact site", sensor("<contact site=\"s\"/>"), ""},
        CheckCase{"contact site and body2", sensor("<contact site=\"s\" body2=\"b\"/>"),
                  "geom,body,subtree,site cannot be set together in contact sensor "},
        CheckCase{"lidar hz 0", sensor("<lidar asset=\"a\" site=\"s\" hz=\"0\"/>"),
                  "lidar hz must be a positive finite value "},
        CheckCase{"lidar hz 10", sensor("<lidar asset=\"a\" site=\"s\" hz=\"10\"/>"), ""},
        CheckCase{"lidar site before asset", sensor("<lidar asset=\"\" site=\"\"/>"), "site should not be empty "},
        CheckCase{"lidar asset", sensor("<lidar asset=\"\" site=\"s\"/>"), "asset should not be empty "},
        CheckCase{"second and third invalid", sensor("<touch site=\"s\"/><touch site=\"\" __info=\"at line: 2\"/>"
                                                     "<touch site=\"\" __info=\"at line: 3\"/>"),
                  "site should not be empty at line: 2"}));

// Names are unique within a kind, and a kind can span elements and sections: joints with free
// joints, motors with velocities, meshes of two asset sections. A mesh without a name takes its
// file stem, so path/to/m.obj clashes with m. Unnamed skyboxes do not clash, and geoms inside a
// replicate are not compared, though a splat there still has its asset looked up. For bodies the
// repeated element's info comes before the first one's, for sensors after it. The last row repeats
// a body name, yet expects the message of the asset check, which therefore runs earlier.
INSTANTIATE_TEST_SUITE_P(
    Names, ChecksTest,
    ::testing::Values(
        CheckCase{"bodies", world("<body name=\"b\" __info=\"at line: 1\"/><body name=\"b\" __info=\"at line: 2\"/>"),
                  "Duplicate body name found: `b`, at line: 2 and at line: 1"},
        CheckCase{"joint and free joint", world("<body><joint name=\"j\"/></body><body><freejoint name=\"j\"/></body>"),
                  "Duplicate joint name found: `j`,  and "},
        CheckCase{"body and geom", world("<body name=\"x\"><geom name=\"x\" size=\"1\"/></body>"), ""},
        CheckCase{"inside a replicate",
                  world("<replicate count=\"2\"><geom name=\"g\" size=\"1\"/><geom name=\"g\" size=\"1\"/></replicate>"), ""},
        CheckCase{"geoms", world("<body><geom name=\"g\" size=\"1\"/><geom name=\"g\" size=\"1\"/></body>"),
                  "Duplicate geom name found: `g`,  and "},
        CheckCase{"frames", world("<frame name=\"f\"/><frame name=\"f\"/>"), "Duplicate frame name found: `f`,  and "},
        CheckCase{"sites", world("<site name=\"s\"/><site name=\"s\"/>"), "Duplicate site name found: `s`,  and "},
        CheckCase{"splats", asset("<gsplat name=\"c\" file=\"c.ply\"/>") +
                                world("<gsplat name=\"s\" asset=\"c\"/><gsplat name=\"s\" asset=\"c\"/>"),
                  "Duplicate gsplat name found: `s`,  and "},
        CheckCase{"lights", world("<light name=\"l\"/><light name=\"l\"/>"), "Duplicate light name found: `l`,  and "},
        CheckCase{"cameras", world("<camera name=\"c\"/><camera name=\"c\"/>"), "Duplicate camera name found: `c`,  and "},
        CheckCase{"actuators", actuator("<motor name=\"a\"/><velocity name=\"a\"/>"),
                  "Duplicate actuator name found: `a`,  and "},
        CheckCase{"sensors of two kinds", sensor("<touch name=\"s\" site=\"x\" __info=\"at line: 1\"/>"
                                                 "<jointpos name=\"s\" joint=\"j\" __info=\"at line: 2\"/>"),
                  "Duplicate sensor name found: `s`, at line: 1 and at line: 2"},
        CheckCase{"sensors of two sections", sensor("<touch name=\"s\" site=\"x\"/>") + sensor("<touch name=\"s\" site=\"x\"/>"),
                  "Duplicate sensor name found: `s`,  and "},
        CheckCase{"equalities", equality("<weld name=\"e\" body1=\"a\"/><joint name=\"e\" joint1=\"j\"/>"),
                  "Duplicate equality name found: `e`,  and "},
        CheckCase{"excludes", section("<contact><exclude name=\"e\" body1=\"a\" body2=\"b\"/>"
                                  "<exclude name=\"e\" body1=\"a\" body2=\"c\"/></contact>"),
                  "Duplicate contact exclude name found: `e`,  and "},
        CheckCase{"tendons", section("<tendon><fixed name=\"t\"/><fixed name=\"t\"/></tendon>"),
                  "Duplicate tendon fixed name found: `t`,  and "},
        CheckCase{"meshes in two sections", asset("<mesh name=\"m\" file=\"a.obj\"/>") + asset("<mesh file=\"path/to/m.obj\"/>"),
                  "Duplicate mesh name found: `m`,  and "},
        CheckCase{"unnamed skyboxes", asset("<texture type=\"skybox\" builtin=\"flat\" width=\"1\"/>"
                                            "<texture type=\"skybox\" builtin=\"flat\" width=\"1\"/>"),
                  ""},
        CheckCase{"unnamed material", asset("<material/>"), "Material must have a name: "},
        CheckCase{"materials", asset("<material name=\"m\"/><material name=\"m\"/>"),
                  "Duplicate material name found: `m`,  and "},
        CheckCase{"hfields", asset("<hfield file=\"h.png\" size=\"1 1 1 1\"/><hfield name=\"h\" file=\"x.png\" size=\"1 1 1 1\"/>"),
                  "Duplicate hfield name found: `h`,  and "},
        CheckCase{"clouds", asset("<gsplat name=\"c\" file=\"a.ply\"/><gsplat name=\"c\" file=\"b.ply\"/>"),
                  "Duplicate gsplat asset name found: `c`,  and "},
        CheckCase{"models", asset("<model name=\"m\" file=\"a.xml\"/><model name=\"m\" file=\"b.xml\"/>"),
                  "Duplicate model name found: `m`,  and "},
        CheckCase{"lidar assets", asset("<lidar name=\"l\"/><lidar name=\"l\"/>"),
                  "Duplicate lidar asset name found: `l`,  and "},
        CheckCase{"unknown splat asset", world("<body><replicate count=\"2\"><gsplat asset=\"c\"/></replicate></body>"),
                  "gsplat '<unnamed>' references unknown asset 'c' "},
        CheckCase{"keys", section("<keyframe><key name=\"k\"/></keyframe><keyframe><key name=\"k\"/></keyframe>"),
                  "Duplicate keyframe key name found: `k`,  and "},
        CheckCase{"numeric and text", section("<custom><numeric name=\"x\"/><text name=\"x\" data=\"d\"/></custom>"), ""},
        CheckCase{"numerics", section("<custom><numeric name=\"x\"/></custom><custom><numeric name=\"x\"/></custom>"),
                  "Duplicate custom numeric name found: `x`,  and "},
        CheckCase{"texts", section("<custom><text name=\"x\" data=\"a\"/><text name=\"x\" data=\"b\"/></custom>"),
                  "Duplicate custom text name found: `x`,  and "},
        CheckCase{"plugin instances", section("<extension><plugin plugin=\"p\"><instance name=\"i\"/></plugin>"
                                          "<plugin plugin=\"q\"><instance name=\"i\"/></plugin></extension>"),
                  "Duplicate plugin instance name found: `i`,  and "},
        CheckCase{"asset check before names", section("<worldbody><body name=\"b\"/><body name=\"b\"/></worldbody>") +
                                                  asset("<material name=\"m\" reflectance=\"2\"/>"),
                  "reflectance should be between 0 and 1: 2 "}));

// A key's ctrl list needs one number per actuator in the document: two against one motor fail, as
// does one against none. An unnamed key leaves the place of its name empty, hence the two blanks
// after Keyframe. The last row gives no ctrl and passes; its qpos holds x, which is no number, so
// that text is not parsed while the document is read. The motor's joint j is not declared, and the
// length is still what gets reported.
INSTANTIATE_TEST_SUITE_P(
    Keyframes, ChecksTest,
    ::testing::Values(
        CheckCase{"ctrl length", actuator("<motor joint=\"j\"/>") + section("<keyframe><key name=\"k\" ctrl=\"1 2\"/></keyframe>"),
                  "Keyframe k ctrl length 2 does not match model actuators 1"},
        CheckCase{"unnamed key", section("<keyframe><key ctrl=\"1\"/></keyframe>"),
                  "Keyframe  ctrl length 1 does not match model actuators 0"},
        CheckCase{"key without ctrl", section("<keyframe><key qpos=\"0 1 x\"/></keyframe>"), ""}));

}  // namespace
}  // namespace mjcf_parser::model
