// The debug rendering of declared records and enumerations.

#include <gtest/gtest.h>

#include <limits>
#include <unordered_map>

#include "velkora_scene_descriptor/coacd.hpp"
#include "velkora_scene_descriptor/hfield.hpp"
#include "velkora_scene_descriptor/mesh.hpp"
#include "velkora_scene_descriptor/physics/range.hpp"
#include "velkora_scene_descriptor/serde/compiled_forms.hpp"
#include "velkora_scene_descriptor/serde/debug_text.hpp"

namespace debug_shapes {

using namespace velkora_scene_descriptor::serde;

// Declares small types that cover the shapes a serde declaration can describe, fills one record
// with them and compares its whole debug rendering as a single string. Real scene records follow,
// and then a link tree whose expected text is assembled from the rendering of a single link. A
// type needs its `serde_declaration` in its own namespace and an entry in the VSD_COMPILE_FORMS
// list before the tests render it.
struct Empty {};
// The std::type_identity argument carries the type without needing a value of it, and lets
// argument-dependent lookup find this overload from another namespace.
constexpr auto serde_declaration(std::type_identity<Empty>) { return record<Empty>("Empty"); }

struct Wrapped {
  std::array<float, 2> pair{};
};
// A newtype has one unnamed member, so it renders as Wrapped([0.0, 0.0]) with no field name.
constexpr auto serde_declaration(std::type_identity<Wrapped>) { return newtype_record<Wrapped>("Wrapped", &Wrapped::pair); }

enum class Mode : std::uint8_t { None_ = 0, On = 1 };
// The names are passed without their enumerators, so their order has to follow the values 0 and 1.
constexpr auto serde_declaration(std::type_identity<Mode>) { return unit_enum<Mode>("Mode", "None_", "On"); }

struct Off {};
struct Gain {
  double value = 0;
};
struct Pair {
  std::string a;
  std::int32_t b = 0;
};
struct Spring {
  float k = 0;
  std::optional<Mode> mode;
};
struct Bare {};
// Deriving from std::variant gives the enumeration a type of its own to attach a declaration to.
// The inherited constructors still allow it to be built straight from an alternative.
struct Shape : std::variant<Off, Gain, Pair, Spring> {
  using variant::variant;
};
constexpr auto serde_declaration(std::type_identity<Shape>) {
  // One alternative for each form: no content, one bare value, values by position, and values by
  // name. The entries follow the order of the variant's alternatives.
  return variant_enum<Shape>("Shape", unit_variant<Off>("Off"), newtype_variant("Gain", &Gain::value),
                             tuple_variant("Pair", &Pair::a, &Pair::b),
                             struct_variant<Spring>("Spring", field("k", &Spring::k), field("mode", &Spring::mode)));
}

struct Holder {
  std::string name;
  std::vector<Shape> shapes;
  std::set<std::string> tags;
  std::unordered_map<std::string, Mode> modes;
  Eigen::Vector3f at = Eigen::Vector3f::Zero();
  Eigen::Quaternionf turn = Eigen::Quaternionf::Identity();
  std::optional<std::filesystem::path> file;
  Empty empty;
  Wrapped wrapped;
  std::uint8_t small = 0;
  std::int64_t big = 0;
};
constexpr auto serde_declaration(std::type_identity<Holder>) {
  using H = Holder;
  // `file` is declared with `unkeyed`, yet the debug text shows it under its name like the other
  // fields.
  return record<H>("Holder", field("name", &H::name), field("shapes", &H::shapes), field("tags", &H::tags),
                   field("modes", &H::modes), field("at", &H::at), field("turn", &H::turn),
                   unkeyed("file", &H::file), field("empty", &H::empty), field("wrapped", &H::wrapped),
                   field("small", &H::small), field("big", &H::big));
}

}  // namespace debug_shapes

namespace velkora_scene_descriptor::serde {
// Lists the types that have a `serde_declaration`. The alternatives of Shape have none and are
// reached through Shape.
VSD_COMPILE_FORMS(debug_shapes::Empty)
VSD_COMPILE_FORMS(debug_shapes::Wrapped)
VSD_COMPILE_FORMS(debug_shapes::Mode)
VSD_COMPILE_FORMS(debug_shapes::Shape)
VSD_COMPILE_FORMS(debug_shapes::Holder)
}  // namespace velkora_scene_descriptor::serde

namespace {

using namespace velkora_scene_descriptor;
using serde::debug_text;

TEST(DebugText, EveryShapeOfValue) {
  debug_shapes::Holder h;
  // Contains a quote, a line break and a backslash, the characters that have to come out escaped.
  h.name = "a \"quoted\"\n\\name";
  h.shapes = {debug_shapes::Off{}, debug_shapes::Gain{2}, debug_shapes::Pair{"x", -3},
              debug_shapes::Spring{0.5f, debug_shapes::Mode::None_}};
  h.tags = {"b", "a"};
  // Given as z, m, a but expected as a, m, z. An unordered_map has no dependable iteration order,
  // so the rendering has to sort the keys for the text to be repeatable.
  h.modes = {{"z", debug_shapes::Mode::On}, {"m", debug_shapes::Mode::None_}, {"a", debug_shapes::Mode::On}};
  // 1e-5 is expected in exponent form here, whereas `shortest_float_text` writes the double
  // 0.00001 out in full. The two renderings do not share that limit.
  h.at = Eigen::Vector3f(1, -2.5f, 1e-5f);
  h.turn = Eigen::Quaternionf(1, 0, 0, 0);  // w first: stored as [0, 0, 0, 1]
  h.file = "dir/f.obj";
  // Non-finite values print as bare words, inf and NaN.
  h.wrapped.pair = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  // A uint8_t is often a character type, so this checks that 255 prints as a number.
  h.small = 255;
  // Too large for 32 bits, so a narrowing step on the way would change the digits.
  h.big = -9000000000;
  // The vector `at` has double brackets because it is written as a matrix, a list of columns,
  // while the quaternion is one flat list.
  EXPECT_EQ(debug_text(h),
            "Holder { name: \"a \\\"quoted\\\"\\n\\\\name\", "
            "shapes: [Off, Gain(2.0), Pair(\"x\", -3), Spring { k: 0.5, mode: Some(None_) }], "
            "tags: {\"a\", \"b\"}, modes: {\"a\": On, \"m\": None_, \"z\": On}, at: [[1.0, -2.5, 1e-5]], "
            "turn: [0.0, 0.0, 0.0, 1.0], file: Some(\"dir/f.obj\"), empty: Empty, wrapped: Wrapped([inf, NaN]), "
            "small: 255, big: -9000000000 }");
  // The untouched record shows the empty forms: [] for lists, {} for sets and maps, and None for
  // an absent optional.
  EXPECT_EQ(debug_text(debug_shapes::Holder{}),
            "Holder { name: \"\", shapes: [], tags: {}, modes: {}, at: [[0.0, 0.0, 0.0]], turn: [0.0, 0.0, 0.0, 1.0], "
            "file: None, empty: Empty, wrapped: Wrapped([0.0, 0.0]), small: 0, big: 0 }");
}

TEST(DebugText, SceneRecords) {
  EXPECT_EQ(debug_text(physics::Range{0, 1}), "Range { lower: 0.0, upper: 1.0 }");
  // Wrapping the path in HFieldSourceType makes this a variant, so the text starts with the
  // variant name Path and not with the struct's name.
  EXPECT_EQ(debug_text(hfield::HFieldSourceType(hfield::HFieldPath{"t.png", std::nullopt})),
            "Path { path: \"t.png\", content_type: None }");
  EXPECT_EQ(debug_text(hfield::HFieldSource{2, 1, {4, 1e16f}, 1, hfield::HFieldBuffer{{0, 0.5f}, "h"}}),
            "HFieldSource { ncol: 2, nrow: 1, size: [4.0, 1e16], height_scale: 1.0, "
            "source_type: Buffer { hfield: [0.0, 0.5], name: \"h\" } }");
  // The mesh names are given as b, a and come out as a, b, in the order of a sorted set.
  mesh::MeshAsset asset{mesh::MeshPath{"m.glb", {"b", "a"}}, {Eigen::Vector3f(1, 2, 3), std::nullopt, std::nullopt},
                        mesh::MeshCollisionCookPolicy::ConvexDecomposition};
  EXPECT_EQ(debug_text(asset),
            "MeshAsset { source: Path { path: \"m.glb\", using_meshes: {\"a\", \"b\"} }, "
            "transform: MeshTransform { position: Some([[1.0, 2.0, 3.0]]), rotation: None, scale: None }, "
            "collision_cooking: ConvexDecomposition }");
  mesh::MeshData data;
  data.vertices = {Eigen::Vector3f(0, 0, 0)};
  // A list of vectors nests three deep: the list, the single column of each vector, and its
  // components.
  data.triangles = std::vector<mesh::binary_mesh_deser::Vec3u>{{0, 0, 0}};
  data.name = "d";
  EXPECT_EQ(debug_text(mesh::MeshSource(mesh::MeshBuffer{data})),
            "Buffer { data: MeshData { vertices: [[[0.0, 0.0, 0.0]]], triangles: Some([[[0, 0, 0]]]), texcoord: None, "
            "normal: None, tangents: None, name: \"d\" } }");
  // Spells out the complete default configuration, so a change to one default makes this test
  // fail.
  EXPECT_EQ(debug_text(coacd::CoACDConfig{}),
            "CoACDConfig { threshold: 0.1, max_convex_hull: 64, preprocess_mode: Auto, prep_resolution: 50, "
            "sample_resolution: 2000, mcts_nodes: 20, mcts_iteration: 5, mcts_max_depth: 1, pca: false, "
            "merge: false, decimate: false, max_ch_vertex: 256, extrude: false, extrude_margin: 0.01, apx_mode: Ch, "
            "seed: 0, real_metric: false }");
}

TEST(DebugText, LinkTreeNestsChildrenInOrder) {
  using multibody::link::Link;
  auto named = [](std::string name) {
    Link link;
    link.name = std::move(name);
    return link;
  };
  // A rendered leaf serves as the template for the larger trees, which spares the test from
  // spelling out the link's other fields.
  const std::string leaf = debug_text(named("x"));
  ASSERT_EQ(leaf.substr(0, 25), "Link { name: Some(\"x\"), l");
  // The replacements below search for these exact empty lists. Without this check a change of
  // layout would surface as an exception from `replace`.
  ASSERT_NE(leaf.find(", children: [], joints: []"), std::string::npos);
  // The rendering of a link named `name` whose children render as `children`.
  auto with_children = [&](const std::string& name, const std::string& children) {
    // The name is swapped last, but the first "x" in the text is still the link's own, since its
    // name comes before its children. An empty `children` string gives back "children: []".
    std::string text = leaf;
    text.replace(text.find("children: []"), 12, "children: [" + children + "]");
    return text.replace(text.find("\"x\""), 3, "\"" + name + "\"");
  };
  Link root = named("a");
  // The tree is a with children b and c, where c has the child d and one joint.
  root.children = {named("b"), named("c")};
  root.children[1].children = {named("d")};
  root.children[1].joints.resize(1);
  std::string c_text = with_children("c", with_children("d", ""));
  const std::string joint = debug_text(root.children[1].joints[0]);
  // The text of d, nested inside c, has an empty joint list as well. The joints of c come after
  // its children, so the last match is the right one; `find` would put the joint into d.
  c_text.replace(c_text.rfind("joints: []"), 10, "joints: [" + joint + "]");
  EXPECT_EQ(debug_text(root), with_children("a", with_children("b", "") + ", " + c_text));
}

}  // namespace
