#include "usd/usda_reader.hpp"

#include <gtest/gtest.h>

#include <random>

#include "fixture_path.hpp"

namespace usd {
namespace {

using testing::fixture;
using testing::read_text;

std::string nested(std::size_t levels, const std::string& open, const std::string& inner, const std::string& close) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < levels; ++i) text += close;
  return text;
}

TEST(UsdaReader, GrammarFixtureDumpsToTheExpectedLayer) {
  auto layer = read_usda_file(fixture("grammar/grammar.usda"));
  ASSERT_TRUE(layer) << layer.error().message();
  EXPECT_EQ(layer->dump(), read_text(fixture("grammar/grammar.dump")));
}

TEST(UsdaReader, BrokenTextsGiveOneErrorWithFileLineAndColumn) {
  struct Case {
    std::string text;
    std::string message;
  };
  std::vector<Case> cases{
      {"", "t.usda:1:1: expected '#usda 1.0' on the first line"},
      {"#usda 1.0\ndef \"A\" {\n  string s = \"open\n}\n", "t.usda:3:14: unterminated string"},
      {"#usda 1.0\ndef \"A\" {\n  double x 1\n}\n", "t.usda:3:12: expected a prim, property or variant set, found '1'"},
      {"#usda 1.0\ndef \"A\" (\n  kind \"x\"\n) {}\n", "t.usda:3:8: expected '=', found a string"},
      {"#usda 1.0\ndef \"A\" {\n  double x = 1.2.3\n}\n", "t.usda:3:17: bad number `1.2.3`"},
      {"#usda 1.0\ndef \"A\" {\n  double x = 1e+\n}\n", "t.usda:3:17: bad number exponent `1e+`"},
      {"#usda 1.0\ndefine \"A\" {}\n", "t.usda:2:1: expected 'def', 'over' or 'class', found 'define'"},
      {"#usda 1.0\ndef \"A\" {\n  def \"B\" {\n}\n", "t.usda:5:1: expected '}', found end of file"},
      {"#usda 1.0\ndef \"A\" {}\n}\n", "t.usda:3:1: expected 'def', 'over' or 'class', found '}'"},
      {"#usda 1.0\ndef \"A\" {\n  int x = 2147483648\n}\n", "t.usda:3:11: integer 2147483648 out of range for int"},
      {"#usda 1.0\ndef \"A\" {\n  double x = 1e309\n}\n", "t.usda:3:14: 1e309 is out of range for double in /A.x"},
      {"#usda 1.0\ndef \"A\" {\n  float3 x = (1, -1e39, 0)\n}\n", "t.usda:3:18: -1e39 is out of range for float in /A.x"},
      {"#usda 1.0\ndef \"A\" {\n  half x.timeSamples = { 0: 70000 }\n}\n",
       "t.usda:3:29: 70000 is out of range for half in /A.x"},
      // A long literal is quoted cut short, with its length.
      {"#usda 1.0\ndef \"A\" {\n  double x = " + std::string(400, '9') + "\n}\n",
       "t.usda:3:14: " + std::string(40, '9') + "… (400 bytes) is out of range for double in /A.x"},
      {"#usda 1.0\ndef \"A\" {\n  int x = " + std::string(1000000, '1') + "\n}\n",
       "t.usda:3:11: integer " + std::string(40, '1') + "… (1000000 bytes) out of range for int"},
      {"#usda 1.0\ndef \"A\" {\n  double x = 0x1p3\n}\n", "t.usda:3:15: bad number `0x1p3`"},
      {"#usda 1.0\ndef \"A\" {\n  double x = 1_000\n}\n", "t.usda:3:15: bad number `1_000`"},
      {"#usda 1.0\ndef \"A\" {\n  double x = 1.5abc\n}\n", "t.usda:3:17: bad number `1.5abc`"},
      {"#usda 1.0\ndef \"A\" {\n  double x = 1" + std::string(100, 'x') + "\n}\n",
       "t.usda:3:15: bad number `1" + std::string(39, 'x') + "…` (101 bytes)"},
      {"#usda 1.0\ndef \"A\" {\n  double x = 1\xff\n}\n", "t.usda:3:15: unexpected character `\\xff`"},
      {"#usda 1.0\ndef \"A\" {\n  double x = \xef\xbc\x91\n}\n", "t.usda:3:14: unexpected character `１`"},
      {"#usda 1.0\ndef \"" + std::string(100, '\xff') + "\" {}\n",
       "t.usda:2:5: invalid prim name \"" + nested(40, "\\xff", "", "") + "… (100 bytes)\""},
      // A long name is named by its end.
      {"#usda 1.0\ndef \"" + std::string(300, 'N') + "\" {\n  double x = 1e309\n}\n",
       "t.usda:3:14: 1e309 is out of range for double in …" + std::string(198, 'N') + ".x (303 bytes)"},
      {"#usda 1.0\ndef \"A\" {\n  rel r = <" + std::string(100, '/') + ">\n}\n",
       "t.usda:3:11: invalid path <" + std::string(40, '/') + "… (100 bytes)>"},
      // UTF-16, with a byte order mark of either order or none.
      {std::string("\xff\xfe#\0u\0", 6), "t.usda:1:1: the layer is UTF-16 text; USD text layers are UTF-8"},
      {std::string("\xfe\xff\0#\0u", 6), "t.usda:1:1: the layer is UTF-16 text; USD text layers are UTF-8"},
      {std::string("#\0u\0s\0", 6), "t.usda:1:1: the layer is UTF-16 text; USD text layers are UTF-8"},
      {"#usda 1.0\ndef \"A\" {\n  float3 x = (1, 2)\n}\n", "t.usda:3:14: expected 3 components"},
      {"#usda 1.0\ndef \"A\" {\n  token x = name\n}\n", "t.usda:3:13: expected a quoted string"},
      {"#usda 1.0\ndef \"1A\" {}\n", "t.usda:2:5: invalid prim name \"1A\""},
      {"#usda 1.0\ndef \"A\" {}\ndef \"A\" {}\n", "t.usda:3:5: duplicate prim /A"},
      {"#usda 1.0\ndef \"A\" (\n  prepend kind = \"x\"\n) {}\n", "t.usda:3:11: 'prepend' cannot edit kind"},
      {"#usda 1.0\ndef \"A\" {\n  asset a = @open\n}\n", "t.usda:3:13: unterminated asset path"},
      {"#usda 1.0\ndef \"A\" {\n  rel r = <open\n}\n", "t.usda:3:11: unterminated path"},
      {"#usda 1.0\n/* never closed\n", "t.usda:2:1: unterminated comment"},
      {"#usda 1.0\ndef \"A\" {\n  double x.velocity = 1\n}\n", "t.usda:3:12: unknown attribute suffix '.velocity'"},
      {"#usda 1.0\ndef \"A\" {\n  rel r = <../../..>\n}\n", "t.usda:3:11: invalid path <../../..>"},
      {"#usda 1.0\ndef \"A\" {\n  double x = $\n}\n", "t.usda:3:14: unexpected character `$`"},
      {"#usda 1.0\ndef \"A\" {\n  custom int[] x = " + nested(1001, "[", "", "]") + "\n}\n",
       "t.usda:3:1020: values nest deeper than 1000 levels"},
  };
  for (const Case& c : cases) {
    auto layer = parse_usda(c.text, "t.usda");
    ASSERT_FALSE(layer) << c.text.substr(0, 80);
    EXPECT_EQ(layer.error().message(), c.message) << c.text.substr(0, 80);
  }
}

// A text file may end its lines with LF, CRLF or a lone CR, and begin with a UTF-8 byte
// order mark: each reads to the same layer, and an error counts its lines alike.
TEST(UsdaReader, EveryLineEndReadsTheSameLayer) {
  const std::string lf =
      "#usda 1.0\n(\n  defaultPrim = \"A\"\n)\ndef Xform \"A\" # a comment\n{\n  double x = 1\n  def \"B\" {}\n}\n";
  auto replaced = [&](const std::string& end) {
    std::string out;
    for (char c : lf) out += c == '\n' ? end : std::string(1, c);
    return out;
  };
  auto reference = parse_usda(lf, "t.usda");
  ASSERT_TRUE(reference) << reference.error().message();
  EXPECT_NE(reference->dump().find("/A/B Prim"), std::string::npos);
  for (const std::string start : {"", "\xef\xbb\xbf"}) {
    for (const std::string end : {"\n", "\r\n", "\r"}) {
      auto layer = parse_usda(start + replaced(end), "t.usda");
      ASSERT_TRUE(layer) << layer.error().message();
      EXPECT_EQ(layer->dump(), reference->dump());
      auto broken = parse_usda(start + replaced(end) + "def \"A\" {}" + end, "t.usda");
      ASSERT_FALSE(broken);
      EXPECT_EQ(broken.error().message(), "t.usda:10:5: duplicate prim /A");
    }
    auto header = parse_usda(start + "#usda 1.0\n  $", "t.usda");
    ASSERT_FALSE(header);
    EXPECT_EQ(header.error().message(), "t.usda:2:3: unexpected character `$`");
  }
}

// A property or a variant written twice is listed once, where it first came.
TEST(UsdaReader, NamesWrittenTwiceAreListedOnce) {
  auto layer = parse_usda(
      "#usda 1.0\ndef \"P\" (\n  variantSets = \"v\"\n)\n{\n  double x = 1\n  double y = 2\n"
      "  double x.timeSamples = { 0: 1 }\n"
      "  variantSet \"v\" = { \"a\" { } \"b\" { } }\n  variantSet \"v\" = { \"b\" { } \"c\" { } }\n}\n",
      "t.usda");
  ASSERT_TRUE(layer) << layer.error().message();
  using Names = std::vector<std::string>;
  EXPECT_EQ(*layer->spec("/P")->field("properties")->get<Names>(), (Names{"x", "y"}));
  EXPECT_EQ(*layer->spec("/P")->field("variantSetChildren")->get<Names>(), (Names{"v"}));
  EXPECT_EQ(*layer->spec("/P{v=}")->field("variantChildren")->get<Names>(), (Names{"a", "b", "c"}));
}

// Many siblings keep their order, each once; a repeated one is still the error.
TEST(UsdaReader, ManySiblingsAreListedInOrder) {
  std::string text = "#usda 1.0\ndef \"W\" {\n";
  for (int i = 0; i < 20000; ++i) text += "  def \"P" + std::to_string(i) + "\" { double x = 1\n  double y = 2 }\n";
  auto layer = parse_usda(text + "}\n", "t.usda");
  ASSERT_TRUE(layer) << layer.error().message();
  const auto& children = *layer->spec("/W")->field("primChildren")->get<std::vector<std::string>>();
  ASSERT_EQ(children.size(), 20000u);
  EXPECT_EQ(children.front(), "P0");
  EXPECT_EQ(children.back(), "P19999");
  EXPECT_EQ(layer->spec("/W/P7")->field("properties")->get<std::vector<std::string>>()->size(), 2u);
  auto repeated = parse_usda(text + "  def \"P5\" {}\n}\n", "t.usda");
  ASSERT_FALSE(repeated);
  EXPECT_EQ(repeated.error().message(), "t.usda:40003:7: duplicate prim /W/P5");
}

// Prims nest as deep as the shared limit; the first bracket past it is the error, found
// before any prim is built.
TEST(UsdaReader, DeeplyNestedPrimsAreReadUpToTheLimit) {
  struct Case {
    std::size_t levels;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{{5000, ""}, {1'000'000, "t.usda:100002:15: nesting deeper than 100000 levels"}}) {
    auto layer = parse_usda("#usda 1.0\n" + nested(c.levels, "def Xform \"P\" {\n", "", "}\n"), "t.usda");
    if (c.error.empty()) {
      ASSERT_TRUE(layer) << layer.error().message();
      EXPECT_EQ(layer->specs.size(), c.levels + 1);
    } else {
      ASSERT_FALSE(layer) << c.levels;
      EXPECT_EQ(layer.error().message(), c.error);
    }
  }
}

TEST(UsdaReader, RandomBytesGiveAnError) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    std::string text = "#usda 1.0\n";
    for (int i = 0; i < 200; ++i) text += static_cast<char>(random() % 256);
    auto layer = parse_usda(text, "noise.usda");
    ASSERT_FALSE(layer);
    EXPECT_TRUE(layer.error().message().starts_with("noise.usda:")) << layer.error().message();
  }
}

TEST(UsdaReader, FixtureCutAtEveryByteGivesALayerOrAnError) {
  std::string text = read_text(fixture("grammar/grammar.usda"));
  for (std::size_t size = 0; size <= text.size(); ++size) {
    auto layer = parse_usda(std::string_view(text).substr(0, size), "cut.usda");
    if (!layer) {
      EXPECT_TRUE(layer.error().message().starts_with("cut.usda:"));
    }
  }
}

TEST(UsdaReader, MetadataIsTypedByFieldAndKeepsTextThatDoesNotFit) {
  auto layer =
      parse_usda("#usda 1.0\n(\n  metersPerUnit = \"0.01\"\n  upAxis = 1\n  framesPerSecond = 24\n)\n", "t.usda");
  ASSERT_TRUE(layer) << layer.error().message();
  const Spec* root = layer->spec("/");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->field("metersPerUnit")->render(), "string \"0.01\"");
  EXPECT_EQ(root->field("upAxis")->render(), "int 1");
  EXPECT_EQ(root->field("framesPerSecond")->render(), "double 24.0");
}

TEST(UsdaReader, HalfAndFloatKeepTheirOwnPrecisionAndQuaternionsStayRealFirst) {
  auto layer = parse_usda(
      "#usda 1.0\ndef \"A\" {\n  half h = 65519\n  float f = 0.1\n  quath q = (0.5, 1, 2, 3)\n}\n",
      "t.usda");
  ASSERT_TRUE(layer) << layer.error().message();
  EXPECT_EQ(*layer->spec("/A.h")->field("default")->get<double>(), 65504.0);
  EXPECT_EQ(*layer->spec("/A.f")->field("default")->get<double>(), static_cast<double>(0.1f));
  EXPECT_EQ(layer->spec("/A.q")->field("default")->get<Tuple>()->components, (std::vector<double>{0.5, 1, 2, 3}));
}

TEST(UsdaReader, ListEditsOfOneFieldCombine) {
  auto layer = parse_usda(
      "#usda 1.0\ndef \"A\" (\n  prepend references = @a.usda@\n  append references = [</B>]\n"
      "  delete references = None\n  add apiSchemas = \"X\"\n  reorder apiSchemas = [\"Y\", \"X\"]\n) {\n"
      "  add rel r = </T>\n  reorder rel r = [</U>]\n  append double x.connect = <.y>\n}\n",
      "t.usda");
  ASSERT_TRUE(layer) << layer.error().message();
  const Spec* a = layer->spec("/A");
  EXPECT_EQ(a->field("references")->render(), "SdfReferenceListOp prepended [@a.usda@], appended [</B>]");
  EXPECT_EQ(a->field("apiSchemas")->render(), "SdfTokenListOp added [\"X\"], ordered [\"Y\", \"X\"]");
  EXPECT_EQ(layer->spec("/A.r")->field("targetPaths")->render(), "SdfPathListOp added [</T>], ordered [</U>]");
  EXPECT_EQ(layer->spec("/A.x")->field("connectionPaths")->render(), "SdfPathListOp appended [</A.y>]");
}

TEST(UsdaReader, UnreadableFileIsAnErrorAtItsStart) {
  auto layer = read_usda_file(fixture("no-such-file.usda"));
  ASSERT_FALSE(layer);
  EXPECT_EQ(layer.error().line, 1u);
  EXPECT_EQ(layer.error().what, "cannot read the file");
}

}  // namespace
}  // namespace usd
