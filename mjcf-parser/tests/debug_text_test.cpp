/*
 * Checks the text that debug_text renders, first for small records made up here and then for whole
 * parsed models. Each record has an mjcf_declaration overload that ties its fields to keys, and
 * the rendering follows those keys. The overloads take a std::type_identity of the record, so
 * argument-dependent lookup finds them as long as they stay in the record's namespace.
 */
#include "mjcf_parser/de_wrap/debug_text.hpp"
#include "mjcf_parser/elements/mujoco.hpp"

#include "elements_support.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace debug_records {

using namespace mjcf_parser;

enum class Shade { light, dark, unknown };
inline auto mjcf_declaration(std::type_identity<Shade>) {
  // The fallback value has no word of its own and is rendered as `other`, as the expected `shades:
  // [light, other]` shows.
  return decl::keywords_or<Shade>("Shade", Shade::unknown, decl::word("light", Shade::light),
                                  decl::word("dark", Shade::dark));
}

struct Empty {};
// With no keys declared, the rendering is the bare name `Empty`, without braces.
inline auto mjcf_declaration(std::type_identity<Empty>) { return decl::element<Empty>("Empty"); }

// The test fills this aggregate by position, so reordering the fields breaks the initialiser of
// `full`.
struct Leaf {
  std::optional<std::string> name;
  std::optional<std::array<float, 3>> pos;
  std::uint64_t count = 0;
  std::uint8_t group = 0;
  std::int32_t offset = 0;
  double scale = 0;
  std::optional<bool> flag;
  std::optional<Shade> shade;
  std::vector<Shade> shades;
  std::string info;
};
inline auto mjcf_declaration(std::type_identity<Leaf>) {
  // The rendered names come from these keys and not from the members: the leading `@` is dropped,
  // and `@__info` is shown as `info`.
  return decl::element<Leaf>("Leaf", decl::key("@name", &Leaf::name), decl::key("@pos", &Leaf::pos),
                             decl::key("@count", &Leaf::count), decl::key("@group", &Leaf::group),
                             decl::key("@offset", &Leaf::offset), decl::key("@scale", &Leaf::scale),
                             decl::key("@flag", &Leaf::flag), decl::key("@shade", &Leaf::shade),
                             decl::key("@shades", &Leaf::shades), decl::key("@__info", &Leaf::info));
}

// Deriving from the variant makes a distinct type that can have its own declaration, while the
// inherited constructors still allow `Node(Empty{})`.
struct Node : std::variant<Leaf, Empty> {
  using variant::variant;
};
inline auto mjcf_declaration(std::type_identity<Node>) {
  // The tags do not show in the debug text: an alternative is rendered as the record itself,
  // `Empty` or `Leaf { ... }`.
  return decl::tagged<Node>("Node", decl::tag<Leaf>("leaf"), decl::tag<Empty>("empty"));
}

struct Root {
  std::optional<Leaf> leaf;
  std::vector<Node> nodes;
};
inline auto mjcf_declaration(std::type_identity<Root>) {
  // The `$value` key is rendered as `value`, without its dollar sign.
  return decl::element<Root>("Root", decl::key("leaf", &Root::leaf), decl::key("$value", &Root::nodes));
}

}  // namespace debug_records

namespace {

using mjcf_parser::de_wrap::debug_text;
using namespace debug_records;

TEST(DebugText, RendersEveryKindOfValue) {
  Leaf counted;
  counted.count = 1;
  Leaf grouped;
  grouped.group = 2;
  // Covers the forms that need care: a quote inside a string is escaped, whole floats keep their
  // `.0`, and 1e-5 stays in exponent form.
  const Leaf full{"a\"b", std::array<float, 3>{1.0f, 0.5f, 1e-5f}, 3, 7, -2, 2.5, true, Shade::dark,
                  {Shade::light, Shade::unknown}, "at line: 4"};
  const struct {
    const char* what;
    std::string text;
    std::string expected;
  } cases[] = {
      {"unset fields", debug_text(Leaf{}),
       "Leaf { name: None, pos: None, count: 0, group: 0, offset: 0, scale: 0.0, flag: None, shade: None, "
       "shades: [], info: \"\" }"},
      {"set fields", debug_text(full),
       "Leaf { name: Some(\"a\\\"b\"), pos: Some([1.0, 0.5, 1e-5]), count: 3, group: 7, offset: -2, scale: 2.5, "
       "flag: Some(true), shade: Some(dark), shades: [light, other], info: \"at line: 4\" }"},
      {"record without keys", debug_text(Empty{}), "Empty"},
      {"non-finite float", debug_text(std::optional<float>(std::numeric_limits<float>::infinity())), "Some(inf)"},
      {"children and tagged children", debug_text(Root{counted, {Node(Empty{}), Node(grouped)}}),
       "Root { leaf: Some(Leaf { name: None, pos: None, count: 1, group: 0, offset: 0, scale: 0.0, flag: None, "
       "shade: None, shades: [], info: \"\" }), value: [Empty, Leaf { name: None, pos: None, count: 0, group: 2, "
       "offset: 0, scale: 0.0, flag: None, shade: None, shades: [], info: \"\" }] }"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
}

TEST(DebugText, WholeModel) {
  using mjcf_parser::model::testing::read_model;
  // A root element without children still lists every section, each as an empty list.
  EXPECT_EQ(debug_text(read_model(R"(<mujoco model="m"/>)")),
            "Mujoco { model: Some(\"m\"), extension: [], compiler: [], asset: [], default: [], worldbody: [], "
            "option: [], actuator: [], visual: [], equality: [], contact: [], tendon: [], custom: [], sensor: [], "
            "statistic: [], keyframe: [] }");
  // The model entry renders the same text as the generic renderer, nested sections included.
  const auto model = read_model(R"(<mujoco><compiler angle="radian"/><contact><exclude body1="a" body2="b"/>
      </contact><worldbody><body name="b"><geom size="1"/></body></worldbody></mujoco>)");
  const std::string text = mjcf_parser::model::debug_text(model);
  EXPECT_EQ(text, debug_text(model));
  // Only fragments are searched for here, each cut off before the fields that do not matter to it.
  // The equality check above already compares the full text of both renderers, so these fragments
  // guard against both being wrong in the same way.
  for (const char* part : {"compiler: [Compiler { angle: Some(radian), eulerseq: None,",
                           "contact: [Contact { exclude: [Exclude { name: None, body1: \"a\", body2: \"b\", "
                           "info: \"\" }] }]",
                           "worldbody: [WorldBody { name: None, childclass: None, value: [Body { name: Some(\"b\"), "
                           "childclass: None, value: [Geom { "}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\nin " << text;
  }
}

}  // namespace
