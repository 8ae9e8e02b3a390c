#include "usd/value.hpp"

#include <gtest/gtest.h>

#include "usd/value_type.hpp"

namespace usd {
namespace {

TEST(ValueType, NamesGiveElementWidthAndArray) {
  auto point = find_value_type("point3f[]");
  ASSERT_TRUE(point);
  EXPECT_EQ(point->element, ElementKind::Float);
  EXPECT_EQ(point->width, 3u);
  EXPECT_TRUE(point->is_array);
  auto matrix = find_value_type("matrix4d");
  ASSERT_TRUE(matrix);
  EXPECT_EQ(matrix->width, 16u);
  EXPECT_EQ(matrix->rows, 4u);
  EXPECT_FALSE(find_value_type("opaque"));
  EXPECT_FALSE(find_value_type("float5"));
}

TEST(Value, RendersEachKind) {
  struct Case {
    Value value;
    std::string text;
  };
  ListOp<std::string> paths;
  paths.prepended_items = {"/A"};
  paths.deleted_items = {"/B"};
  ListOp<CompositionArc> arcs;
  arcs.is_explicit = true;
  arcs.explicit_items = {{"robot.usda", "/Robot", {}}, {"", "/Class", {2.0, 0.5}}};
  Dictionary dict;
  dict.entries.emplace("b", Value{"int", std::int64_t{2}});
  dict.entries.emplace("a", Value{"string", std::string("x")});
  std::vector<Case> cases{
      {{"float", 0.5}, "float 0.5"},
      {{"int", std::int64_t{-1}}, "int -1"},
      {{"uint", std::uint64_t{4294967295u}}, "uint 4294967295"},
      {{"token", std::string("Z")}, "token \"Z\""},
      {{"specifier", std::string("def")}, "specifier def"},
      {{"asset", AssetPath{"a.usda"}}, "asset @a.usda@"},
      {{"quatf", Tuple{{1, 0, 0, 0}}}, "quatf (1.0, 0.0, 0.0, 0.0)"},
      {{"int3", Tuple{{1, 2, 3}}}, "int3 (1, 2, 3)"},
      {{"matrix2d", Tuple{{1, 0, 0, 1}}}, "matrix2d ((1.0, 0.0), (0.0, 1.0))"},
      {{"float2[]", TupleArray{2, {1, 2, 3, 4}}}, "float2[] [(1.0, 2.0), (3.0, 4.0)]"},
      {{"bool[]", BoolArray{{true, false}}}, "bool[] [true, false]"},
      {{"token[]", std::vector<std::string>{"a", "b"}}, "token[] [\"a\", \"b\"]"},
      {{"SdfPathListOp", paths}, "SdfPathListOp deleted [</B>], prepended [</A>]"},
      {{"SdfReferenceListOp", arcs},
       "SdfReferenceListOp explicit [@robot.usda@</Robot>, </Class> (offset = 2.0; scale = 0.5)]"},
      {{"dictionary", dict}, "dictionary {\"a\": string \"x\", \"b\": int 2}"},
      {{"timeSamples", TimeSamples{3}}, "timeSamples 3 samples"},
      {{"opaque", Unknown{"(1, 2)"}}, "opaque (1, 2)"},
      {{"float", std::monostate{}}, "float None"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.render(), c.text);
}

}  // namespace
}  // namespace usd
