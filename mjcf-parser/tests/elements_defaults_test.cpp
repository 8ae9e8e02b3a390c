// Default classes: resolution of nested and repeated classes, the class-map
// failures, inheritance between templates and completion of the model's elements.

#include "elements_support.hpp"

#include "mjcf_parser/elements/default_map.hpp"
#include "mjcf_parser/read_mujoco.hpp"

#include <gtest/gtest.h>

// Records are built with designated initializers naming only the fields a case sets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace mjcf_parser::model {
namespace {

using default_::DefaultClass;
using default_::DefaultMap;
using testing::doc;
using testing::failure_of;
using testing::read_model;

/// The class map of the document's `<default>` elements.
DefaultMap map_of(std::string_view xml) {
  // Expects a document that reads and whose classes resolve; documents meant to fail go through
  // failure_of in the table below.
  auto mujoco = read_tracked<Mujoco>(xml);
  EXPECT_TRUE(mujoco.has_value());
  // The class list is moved out of the record, which is dropped afterwards, so only the map
  // outlives this call.
  auto map = DefaultMap::new_(std::move(mujoco->default_));
  EXPECT_TRUE(map.has_value()) << map.error().message();
  return std::move(*map);
}

// The first node of the first worldbody must be a body, otherwise std::get throws and the test
// fails. The reference points into the model, so the model has to outlive it.
const Body& first_body(const Mujoco& m) { return std::get<Body>(m.bodies.at(0).child_nodes.at(0)); }

// Picks a node by its place among siblings of every kind, so a geom after a body and a frame has
// index 2. Joints sit in their own vector and do not shift the index. The wrong kind for T throws.
template <class T>
const T& node(const std::vector<TreeNode>& nodes, std::size_t i) {
  return std::get<T>(nodes.at(i));
}

// One refused document with the exact text expected. The message is compared whole, including the
// trailing space that remains when the offending element carries no __info tag.
struct MapFailure {
  const char* what;
  std::string xml;
  std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MapFailure. It makes a failing case show its label instead of a dump of the record.
void PrintTo(const MapFailure& c, std::ostream* os) { *os << c.what; }

class DefaultMapFailureTest : public ::testing::TestWithParam<MapFailure> {};

TEST_P(DefaultMapFailureTest, RefusesTheClasses) { EXPECT_EQ(failure_of(GetParam().xml), GetParam().message); }

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultMapFailureTest,
    ::testing::Values(
        MapFailure{"nested without class", doc("<default class=\"a\"><default __info=\"at line: 7\"/></default>"),
                   "class must be specified on non-top default element at line: 7"},
        MapFailure{"top-level classes differ", doc("<default class=\"x\"/><default/>"),
                   "the class on top-level default is inconsistency"},
        MapFailure{"unnamed then named", doc("<default/><default class=\"x\"/>"),
                   "the class on top-level default is inconsistency"},
        MapFailure{"nested main", doc("<default><default class=\"main\"/></default>"), "duplicated default class main"},
        MapFailure{"same name under two parents",
                   doc("<default><default class=\"a\"><default class=\"c\"/></default>"
                       "<default class=\"b\"><default class=\"c\"/></default></default>"),
                   "duplicated default class c"},
        MapFailure{"unknown class without defaults", doc("<worldbody><geom class=\"a\" size=\"1\"/></worldbody>"),
                   "invalid class a "},
        MapFailure{"unknown site class", doc("<default/><worldbody><site __info=\"at line: 4\" class=\"nope\"/></worldbody>"),
                   "invalid class nope at line: 4"},
        MapFailure{"unknown childclass reached",
                   doc("<default/><worldbody><body childclass=\"z\"><geom __info=\"at line: 3\" size=\"1\"/></body></worldbody>"),
                   "invalid class z at line: 3"},
        MapFailure{"unknown world childclass", doc("<worldbody childclass=\"z\"><geom size=\"1\"/></worldbody>"),
                   "invalid class z "},
        MapFailure{"unknown actuator class", doc("<actuator><motor class=\"m\"/></actuator>"), "invalid class m "}));

// Comparing the whole record shows that the name is filled in as main and that nothing else
// departs from a fresh DefaultClass.
TEST(DefaultMapTest, EmptyClassIsTheTopClassMain) {
  const DefaultMap map = map_of(doc("<default/>"));
  EXPECT_EQ(map.top(), "main");
  ASSERT_EQ(map.classes().size(), 1u);
  DefaultClass main;
  main.class_ = "main";
  EXPECT_EQ(map.classes().at("main"), main);
}

// With no classes, asking for the default succeeds and yields a null pointer rather than an error,
// so a caller has to test the pointer before using it.
TEST(DefaultMapTest, WithoutDefaultsThereIsNoTopClass) {
  const DefaultMap map = map_of(doc(""));
  EXPECT_FALSE(map.top());
  EXPECT_EQ(*map.get_or_default(std::nullopt), nullptr);
}

// Once the top class is called x, main is not kept as an alias and looking it up fails. The map's
// own message ends at the class name; the space and source tag seen in the table above are added
// to it elsewhere.
TEST(DefaultMapTest, NamedTopClassReplacesMain) {
  const DefaultMap map = map_of(doc("<default class=\"x\"><joint damping=\"1\"/></default>"));
  EXPECT_EQ(map.top(), "x");
  EXPECT_EQ((*map.get_or_default(std::nullopt))->joint->damping, 1.0f);
  EXPECT_EQ(map.get_or_default("main").error().message(), "invalid class main");
}

TEST(DefaultMapTest, ThreeLevelsInheritAttributeByAttribute) {
  const DefaultMap map = map_of(doc(
      "<default><geom rgba=\"1 0 0 1\"/>"
      "<default class=\"child\"><geom size=\"0.2\"/><default class=\"grand\"><geom mass=\"3\"/></default></default>"
      "</default>"));
  // Each attribute comes from a different level: mass 3 is its own, size 0.2 comes from child, and
  // the red rgba comes from the top class by way of child.
  const Geom& grand = *map.classes().at("grand").geom;
  EXPECT_EQ(grand.rgba, (std::array<float, 4>{1, 0, 0, 1}));
  EXPECT_EQ(grand.size, std::vector<float>{0.2f});
  EXPECT_EQ(grand.mass, 3.0f);
  const Geom& child = *map.classes().at("child").geom;
  EXPECT_EQ(child.rgba, (std::array<float, 4>{1, 0, 0, 1}));
  // Inheritance runs downwards only, so the mass set in grand must not show up in its parent.
  EXPECT_FALSE(child.mass);
  // Resolved classes lie flat in the map, and the nested list of each is emptied once its members
  // have entries of their own.
  EXPECT_TRUE(map.classes().at("child").default_.empty());
}

TEST(DefaultMapTest, RepeatedTopLevelClassesFoldLaterWinning) {
  const DefaultMap map = map_of(doc(
      "<default><joint damping=\"1\" stiffness=\"2\"/><default class=\"a\"/></default>"
      "<default class=\"main\"><joint damping=\"5\"/><light castshadow=\"false\"/><default class=\"b\"/></default>"));
  // The second element sets damping to 5 and says nothing of stiffness, so the fold takes 5 from
  // it and keeps 2 from the first.
  const DefaultClass& top = map.classes().at("main");
  EXPECT_EQ(top.joint->damping, 5.0f);
  EXPECT_EQ(top.joint->stiffness, 2.0f);
  EXPECT_TRUE(top.light);
  // A class nested in the first element does not see what only the second gives.
  EXPECT_EQ(map.classes().at("a").joint->damping, 1.0f);
  EXPECT_FALSE(map.classes().at("a").light);
  // Class b inherits from the element it is written in, not from the folded top class: it gets
  // damping 5 but no stiffness, although main ends up with stiffness 2.
  EXPECT_EQ(map.classes().at("b").joint->damping, 5.0f);
  EXPECT_FALSE(map.classes().at("b").joint->stiffness);
}

TEST(DefaultMapTest, InheritanceKeepsTheTargetsSourceTagAndAppendsLists) {
  DefaultClass parent;
  parent.material = Material{.rgba = std::array<float, 4>{1, 1, 1, 1}, .layers = {Layer{"p", MaterialRole::Rgb}},
                             .info = "parent"};
  parent.tendon = TendonAttrs{.springlength = {0.2f}};
  parent.info = "parent class";
  DefaultClass child;
  child.class_ = "c";
  child.material =
      Material{.layers = {Layer{"c1", MaterialRole::Orm}, Layer{"c2", MaterialRole::Unknown}}, .info = "child"};
  child.info = "child class";
  // The parent is the source and the child is the target that gets changed. Values already set in
  // the child win, and a template the child lacks altogether, such as tendon, is taken over from
  // the parent.
  default_::merge_to(parent, child);
  EXPECT_EQ(child.material->rgba, parent.material->rgba);
  // Lists are joined with the child's entries first: c1 and c2, then p at index 2.
  ASSERT_EQ(child.material->layers.size(), 3u);
  EXPECT_EQ(child.material->layers[2].texture, "p");
  EXPECT_EQ(child.material->info, "child");
  EXPECT_EQ(child.info, "child class");
  EXPECT_EQ(child.tendon->springlength, std::vector<float>{0.2f});
}

// Nodes of the outer body are, in order, the inner body, the frame, a geom and the replicate.
// Inserting an element in the document shifts the indices used below.
TEST(ApplyDefaultTest, ElementsTakeTheirClassTemplates) {
  const Mujoco m = read_model(doc(
      "<default><geom rgba=\"0 1 0 1\" size=\"0.5\"/><motor gear=\"2\"/><general gear=\"9\"/>"
      "<default class=\"a\"><joint damping=\"1\" stiffness=\"2\" solreflimit=\"0.02 1\"/><geom name=\"from_a\"/></default>"
      "<default class=\"b\"><geom rgba=\"0 0 1 1\"/></default>"
      "<default class=\"f\"><geom rgba=\"1 1 0 1\"/></default></default>"
      "<worldbody><body childclass=\"b\"><body childclass=\"a\">"
      "<joint class=\"a\" damping=\"5\" solreflimit=\"0.05\"/><geom rgba=\"1 0 0 1\"/><geom class=\"b\"/></body>"
      "<frame childclass=\"f\"><geom/></frame><geom/>"
      "<replicate count=\"2\"><geom/></replicate></body></worldbody>"
      "<actuator><motor joint=\"j\"/></actuator>"));
  const Body& outer = first_body(m);
  const Body& inner = node<Body>(outer.child_nodes, 0);
  const Joint& joint = inner.joints.at(0);
  EXPECT_EQ(joint.damping, 5.0f);
  EXPECT_EQ(joint.stiffness, 2.0f);
  // The joint's single value replaces the template's pair as a whole; the template's second
  // number, 1, is not carried over.
  EXPECT_EQ(joint.solreflimit, std::vector<float>{0.05f});
  const Geom& own_rgba = node<Geom>(inner.child_nodes, 0);
  EXPECT_EQ(own_rgba.rgba, (std::array<float, 4>{1, 0, 0, 1}));
  // Size 0.5 is set only in the top class and reaches this geom through class a, which the inner
  // body hands down.
  EXPECT_EQ(own_rgba.size, std::vector<float>{0.5f});
  // Templates complete the name like any other attribute, so an unnamed geom takes the one written
  // in its class.
  EXPECT_EQ(own_rgba.name, "from_a");
  // The geom's own class b beats the childclass a of the body around it.
  EXPECT_EQ(node<Geom>(inner.child_nodes, 1).rgba, (std::array<float, 4>{0, 0, 1, 1}));
  EXPECT_EQ(node<Geom>(node<Frame>(outer.child_nodes, 1).nodes, 0).rgba, (std::array<float, 4>{1, 1, 0, 1}));
  // The frame's childclass f ends with the frame, so this later sibling is back under b and turns
  // blue.
  EXPECT_EQ(node<Geom>(outer.child_nodes, 2).rgba, (std::array<float, 4>{0, 0, 1, 1}));
  // A replicate without a childclass passes on the one it received, again b.
  EXPECT_EQ(node<Geom>(node<Replicate>(outer.child_nodes, 3).nodes, 0).rgba, (std::array<float, 4>{0, 0, 1, 1}));
  // Actuators take no handed-down class, and only the template of their own kind.
  EXPECT_EQ(std::get<Motor>(m.actuator.at(0).actuators.at(0)).gear, std::vector<float>{2});
  // The class list is used up once the elements are complete.
  EXPECT_TRUE(m.default_.empty());
}

TEST(ApplyDefaultTest, WithoutDefaultsNothingChanges) {
  const std::string xml = doc("<worldbody><body><joint damping=\"1\"/><light/></body></worldbody>");
  auto read = read_tracked<Mujoco>(xml);
  ASSERT_TRUE(read.has_value());
  // The left side has been through completion and the right side is the bare record, so equality
  // means completion left every compared field alone.
  EXPECT_EQ(read_model(xml), *read);
}

// Class a exists but holds only a joint template. That is no error: the light stays as read and
// keeps its class name.
TEST(ApplyDefaultTest, ClassWithoutALightTemplateLeavesLightsAsRead) {
  const Mujoco m = read_model(doc("<default><default class=\"a\"><joint damping=\"1\"/></default></default>"
                                  "<worldbody><light class=\"a\" pos=\"0 0 1\"/></worldbody>"));
  EXPECT_EQ(std::get<Light>(m.bodies.at(0).child_nodes.at(0)),
            (Light{.class_ = "a", .pos = std::array<float, 3>{0, 0, 1}}));
}

TEST(ApplyDefaultTest, TendonsEqualitiesMaterialsAndMeshes) {
  const Mujoco m = read_model(doc(
      "<default><tendon springlength=\"0.2 0.3\" width=\"0.01\" material=\"steel\"/>"
      "<equality active=\"false\" solref=\"0.1 1\"/><mesh scale=\"2 2 2\"/>"
      "<material rgba=\"1 1 1 1\"><layer texture=\"a\" role=\"rgb\"/><layer texture=\"b\" role=\"orm\"/></material>"
      "</default>"
      "<asset><material name=\"m\"><layer texture=\"own\" role=\"normal\"/></material>"
      "<mesh name=\"cube\" file=\"cube.obj\"/></asset>"
      "<tendon><fixed name=\"t\" springlength=\"0.1\"><joint joint=\"j\" coef=\"1\"/></fixed><fixed name=\"u\"/></tendon>"
      "<equality><weld body1=\"a\" solref=\"0.5 1\"/><connect body1=\"a\" anchor=\"0 0 0\"/>"
      "<joint joint1=\"j\"/></equality>"));
  const Fixed& t = m.tendon.at(0).fixed.at(0);
  // Tendon spring lengths are appended, not replaced: own 0.1 followed by the template's 0.2 and
  // 0.3. The second tendon sets none and ends up with just the template's two.
  EXPECT_EQ(t.springlength, (std::vector<float>{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(t.material, "steel");
  EXPECT_EQ(t.width, 0.01f);
  EXPECT_EQ(m.tendon.at(0).fixed.at(1).springlength, (std::vector<float>{0.2f, 0.3f}));
  const EqualityWeld& weld = m.equality.at(0).weld.at(0);
  // Unlike springlength, solref is replaced whole, so the weld keeps its own pair with nothing
  // appended.
  EXPECT_EQ(weld.solref, (std::vector<float>{0.5f, 1}));
  EXPECT_EQ(weld.active, false);
  // One equality template serves welds, connects and joints alike.
  EXPECT_EQ(m.equality.at(0).joint.at(0).active, false);
  EXPECT_EQ(m.equality.at(0).connect.at(0).solref, (std::vector<float>{0.1f, 1}));
  const Material& material = m.asset.at(0).materials.at(0);
  // The material's own layer comes first, then the template's two in their order, which makes
  // three.
  ASSERT_EQ(material.layers.size(), 3u);
  EXPECT_EQ(material.layers[0].texture, "own");
  EXPECT_EQ(material.layers[0].role, MaterialRole::Normal);
  EXPECT_EQ(m.asset.at(0).meshes.at(0).scale, (std::array<float, 3>{2, 2, 2}));
}

// A childclass is looked up only when an element takes it. The inertial takes none, and the inner
// body switches to main before its geom, so z is never resolved. The empty string from failure_of
// means the document was accepted.
TEST(ApplyDefaultTest, UnknownChildclassWithoutElementsTakingItPasses) {
  EXPECT_EQ(failure_of(doc("<default/><worldbody><body childclass=\"z\">"
                           "<inertial pos=\"0 0 0\" mass=\"1\" diaginertia=\"1 1 1\"/>"
                           "<body childclass=\"main\"><geom size=\"1\"/></body></body></worldbody>")),
            "");
}

}  // namespace
}  // namespace mjcf_parser::model

#pragma GCC diagnostic pop
