#include "velkora_usd_scene/usd_value.hpp"

#include <gtest/gtest.h>

#include "scene_fixture.hpp"
#include "velkora_usd_scene/stage_metadata.hpp"
#include "velkora_usd_scene/usd_stage.hpp"

namespace velkora_usd_scene {
namespace {

using namespace usd_value;
using testing::fixture;

class UsdValues : public ::testing::Test {
 protected:
  UsdStage stage = UsdStage::open(fixture("values.usda")).value();

  UsdValue read(const std::string& name) {
    auto value = stage.attribute("/Values", name).value().value();
    if (!value) throw std::runtime_error("no value for " + name);
    return to_usd_value(std::move(*value));
  }
};

TEST_F(UsdValues, EachReaderTypeConvertsToItsVariant) {
  const std::pair<const char*, UsdValue> cases[] = {
      {"a_bool", Bool{true}},
      {"a_int", Int{-1}},
      {"a_int64", Int{-9000000000}},
      {"a_uint", Uint{4294967295u}},
      {"a_uint64", Uint{18446744073709551615u}},
      {"a_half", Float{static_cast<double>(0.0999755859375f)}},
      {"a_float", Float{0.5}},
      {"a_double", Double{0.25}},
      {"a_string", String{"text"}},
      {"a_token", Token{"tok"}},
      {"a_asset", AssetPath{"./mesh.obj"}},
      {"a_int_array", IntArray{{1, -2}}},
      {"a_int64_array", IntArray{{-3}}},
      {"a_uint_array", UintArray{{4294967295u}}},
      {"a_half_array", FloatArray{{0.0999755859375f, 2.0f}}},
      {"a_float_array", FloatArray{{1.5f}}},
      {"a_double_array", DoubleArray{{0.1, 0.2}}},
      {"a_string_array", StringArray{{"a", "b"}}},
      {"a_token_array", TokenArray{{"x"}}},
      {"a_quath", Quat{{1, 0, 0.5, 0}}},
      {"a_quatf", Quat{{0.5, 0.5, 0.5, 0.5}}},
      {"a_quatd", Quat{{0, 0, 0, 1}}},
      {"a_double3", Vec3{{1, 2, 3}}},
      {"a_float3", Vec3{{0.5, 1, 2}}},
      {"a_point3d", Vec3{{4, 5, 6}}},
      {"a_color3f", Vec3{{0.25, 0.5, 1}}},
      {"a_float2_array", Vec2fArray{{{1.0f, 2.0f}}}},
      {"a_texcoord_array", Vec2fArray{{{0.5f, 0.25f}}}},
      {"a_point_array", Vec3fArray{{{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}}}},
      {"a_normal_array", Vec3fArray{{{0.0f, 0.0f, 1.0f}}}},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(read(name), expected);
  }
}

TEST_F(UsdValues, EveryOtherKindIsUnsupportedWithItsRendering) {
  const std::pair<const char*, const char*> cases[] = {
      {"a_int3", "int3 (1, 2, 3)"},
      {"a_half3", "half3 (1.0, 2.0, 3.0)"},
      {"a_float4", "float4 (1.0, 2.0, 3.0, 4.0)"},
      {"a_float2", "float2 (1.0, 2.0)"},
      {"a_double3_array", "double3[] [(1.0, 2.0, 3.0)]"},
      {"a_bool_array", "bool[] [true, false]"},
      {"a_uchar", "uchar 7"},
      {"a_timecode", "timecode 3.0"},
  };
  for (const auto& [name, rendering] : cases) {
    SCOPED_TRACE(name);
    UsdValue value = read(name);
    ASSERT_TRUE(std::holds_alternative<Unsupported>(value));
    EXPECT_EQ(std::get<Unsupported>(value).text, rendering);
  }
  EXPECT_TRUE(std::holds_alternative<Unsupported>(read("a_matrix")));
  EXPECT_TRUE(std::holds_alternative<Unsupported>(read("a_unknown")));
  EXPECT_TRUE(std::holds_alternative<Unsupported>(to_usd_value(usd::Value{"double", std::monostate{}})));
  // Data that does not match its type name is kept as text, never read out of bounds.
  EXPECT_EQ(to_usd_value(usd::Value{"float3", usd::Tuple{{1, 2}}}), UsdValue(Unsupported{"float3 (1.0, 2.0)"}));
  EXPECT_EQ(to_usd_value(usd::Value{"point3f[]", usd::TupleArray{2, {1, 2}}}), UsdValue(Unsupported{"point3f[] [(1.0, 2.0)]"}));
  EXPECT_TRUE(std::holds_alternative<Unsupported>(to_usd_value(usd::Value{"int", 1.5})));
}

TEST(StageMetadataValues, NonTextUpAxisIsYAndNonRealMetersPerUnitIsRefused) {
  usd::Value integer{"int", std::int64_t{1}};
  usd::Value real_float{"float", 0.01};
  usd::Value token{"token", std::string("Z")};
  EXPECT_EQ(up_axis_from(&integer), "Y");
  EXPECT_EQ(up_axis_from(nullptr), "Y");
  EXPECT_EQ(up_axis_from(&token), "Z");
  EXPECT_EQ(meters_per_unit_from(&integer).error().message(),
            "expected numeric metersPerUnit stage metadata, got int 1");
  EXPECT_EQ(meters_per_unit_from(&real_float).value(), 0.01);
  EXPECT_EQ(meters_per_unit_from(nullptr).value(), std::nullopt);
  usd::Value robot{"token", std::string("Robot")};
  usd::Value absolute{"token", std::string("/Robot")};
  usd::Value empty{"token", std::string()};
  EXPECT_EQ(default_prim_path_from(&robot), "/Robot");
  EXPECT_EQ(default_prim_path_from(&absolute), "/Robot");
  EXPECT_EQ(default_prim_path_from(&empty), std::nullopt);
  EXPECT_EQ(default_prim_path_from(nullptr), std::nullopt);
}

}  // namespace
}  // namespace velkora_usd_scene
