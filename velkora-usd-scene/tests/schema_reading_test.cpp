// The schema reading framework and the attribute readers, on the text fixture and on its
// binary twin.

#include <gtest/gtest.h>

#include "scene_fixture.hpp"
#include "velkora_usd_scene/attribute_readers.hpp"
#include "velkora_usd_scene/schema_reader.hpp"
#include "velkora_usd_scene/usd_stage.hpp"

namespace velkora_usd_scene {
namespace {

using testing::fixture;

struct CubeRecord : UsdTypedSchemaData<CubeRecord> {
  using View = UsdTypedSchemaView<"Cube">;
  std::string prim_path;

  static std::expected<CubeRecord, MessageError> read_typed_schema_view(const UsdStage&, const View& view,
                                                                        UsdSchemaReadContext&) {
    return CubeRecord{{}, std::string(view.prim_path())};
  }
};

struct RigidBodyRecord {
  using View = UsdSingleApplyApiView<"PhysxRigidBodyAPI">;
  std::optional<double> sleep_threshold;

  static std::expected<RigidBodyRecord, MessageError> read_api_schema_view(const View& view,
                                                                           UsdSchemaReadContext& context) {
    auto sleep = numeric_attribute(view.attribute("physxRigidBody:sleepThreshold"));
    if (!sleep) return std::unexpected(sleep.error());
    const UsdAttribute unsupported[] = {view.attribute("physxRigidBody:stabilizationThreshold"),
                                        view.attribute("physxRigidBody:maxLinearVelocity")};
    auto recorded = record_unsupported_authored_attrs(view, View::schema_name, unsupported, context);
    if (!recorded) return std::unexpected(recorded.error());
    return RigidBodyRecord{*sleep};
  }
};

struct DriveRecord {
  using View = UsdMultipleApplyApiView<"PhysicsDriveAPI">;
  std::string instance;

  static std::expected<DriveRecord, MessageError> read_api_schema_instance_view(const View& view) {
    return DriveRecord{view.instance_name};
  }
};

class SchemaReading : public ::testing::TestWithParam<const char*> {
 protected:
  UsdStage stage = UsdStage::open(fixture(GetParam())).value();

  UsdAttribute attribute(const std::string& name) { return stage.attribute("/P", name).value(); }
};

TEST_P(SchemaReading, UnsignedIntegersBeyondTheSignedRangeAreTheOnlyConversionErrors) {
  auto big = int_attribute(attribute("big"));
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().message(), "integer attribute /P.big is out of i64 range: 9223372036854775808");
  EXPECT_EQ(int_attribute(attribute("max")).value(), 9223372036854775807);
  EXPECT_EQ(int_attribute(attribute("minus")).value(), -4);

  auto too_big = int_vec_attribute(attribute("too_big"));
  ASSERT_FALSE(too_big);
  EXPECT_EQ(too_big.error().message(), "integer attribute /P.too_big is out of i64 range: 9223372036854775808");
  EXPECT_EQ(int_vec_attribute(attribute("small")).value(), (std::vector<std::int64_t>{4, 5}));
  EXPECT_EQ(int_vec_attribute(attribute("ints")).value(), (std::vector<std::int64_t>{1, -2, 3}));
}

TEST_P(SchemaReading, ValuesOfAnotherKindAreAbsent) {
  auto absent = [](const auto& read) { return read.has_value() && !read->has_value(); };
  EXPECT_TRUE(absent(int_attribute(attribute("f"))));
  EXPECT_TRUE(absent(bool_attribute(attribute("one"))));
  EXPECT_TRUE(absent(numeric_attribute(attribute("tok"))));
  EXPECT_TRUE(absent(vec3_attribute(attribute("iv"))));
  EXPECT_TRUE(absent(quat_attribute(attribute("v"))));
  EXPECT_TRUE(absent(vec3f_vec_attribute(attribute("dpts"))));
  EXPECT_TRUE(absent(token_or_string_attribute(attribute("file"))));
  EXPECT_TRUE(absent(int_vec_attribute(attribute("pts"))));
  EXPECT_TRUE(absent(numeric_attribute(attribute("blocked"))));
  EXPECT_TRUE(absent(numeric_attribute(attribute("missing"))));
}

TEST_P(SchemaReading, AcceptedKindsConvert) {
  EXPECT_EQ(bool_attribute(attribute("flag")).value(), true);
  EXPECT_EQ(numeric_attribute(attribute("two")).value(), 2.0);
  // The half nearest 0.1, widened.
  EXPECT_EQ(numeric_attribute(attribute("h")).value(), 0.0999755859375);
  EXPECT_EQ(numeric_attribute(attribute("f")).value(), 3.5);
  EXPECT_EQ(numeric_attribute(attribute("d")).value(), 0.25);
  EXPECT_EQ(numeric_attribute(attribute("big")).value(), 9223372036854775808.0);
  EXPECT_EQ(vec3_attribute(attribute("v")).value(), (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(vec3_attribute(attribute("dv")).value(), (std::array<double, 3>{0.5, -1, 2}));
  EXPECT_EQ(quat_attribute(attribute("q")).value(), (std::array<double, 4>{1, 0, 0, 0}));
  EXPECT_EQ(quat_attribute(attribute("qh")).value(), (std::array<double, 4>{0.5, 0.5, 0.5, 0.5}));
  EXPECT_EQ(vec3f_vec_attribute(attribute("pts")).value(), (std::vector<std::array<float, 3>>{{0, 1, 2}, {3, 4, 5}}));
  EXPECT_EQ(token_or_string_attribute(attribute("tok")).value(), "box");
  EXPECT_EQ(token_or_string_attribute(attribute("str")).value(), "text");
}

TEST_P(SchemaReading, AuthoredMeansAValueAtTheDefaultTime) {
  EXPECT_TRUE(attribute_is_authored(attribute("str")).value());
  EXPECT_TRUE(attribute_is_authored(attribute("iv")).value());
  EXPECT_FALSE(attribute_is_authored(attribute("blocked")).value());
  EXPECT_FALSE(attribute_is_authored(attribute("animated")).value());
  EXPECT_FALSE(attribute_is_authored(attribute("missing")).value());
}

TEST_P(SchemaReading, TypedSingleApplyAndMultipleApplyReadsFindTheirPrims) {
  UsdSchemaReadContext context;
  EXPECT_EQ(CubeRecord::read(stage, "/Box", context).value()->prim_path, "/Box");
  EXPECT_FALSE(CubeRecord::read(stage, "/P", context).value());
  EXPECT_FALSE(CubeRecord::read(stage, "/Nowhere", context).value());
  EXPECT_EQ(CubeRecord::read(stage, "P", context).error().message(), "invalid USD path: P");

  EXPECT_FALSE(read_api_schema<RigidBodyRecord>(stage, "/Box", context).value());
  auto body = read_api_schema<RigidBodyRecord>(stage, "/P.big", context);
  ASSERT_TRUE(body && *body);
  EXPECT_NEAR((*body)->sleep_threshold.value(), 0.1, 1e-7);

  auto drives = read_api_schema_instances<DriveRecord>(stage, "/P");
  ASSERT_TRUE(drives);
  ASSERT_EQ(drives->size(), 2u);
  EXPECT_EQ((*drives)[0].instance, "");
  EXPECT_EQ((*drives)[1].instance, "angular");
  EXPECT_TRUE(read_api_schema_instances<DriveRecord>(stage, "/Box").value().empty());
}

TEST_P(SchemaReading, EachReadRecordsTheAuthoredUnsupportedAttributesAgain) {
  UsdSchemaReadContext context;
  ASSERT_TRUE(read_api_schema<RigidBodyRecord>(stage, "/P", context));
  ASSERT_TRUE(read_api_schema<RigidBodyRecord>(stage, "/P", context));
  UsdUnsupportedAuthoredAttr expected{"/P", "PhysxRigidBodyAPI", "physxRigidBody:stabilizationThreshold"};
  EXPECT_EQ(context.unsupported_attrs, (std::vector<UsdUnsupportedAuthoredAttr>{expected, expected}));
}

INSTANTIATE_TEST_SUITE_P(BothForms, SchemaReading, ::testing::Values("readers.usda", "readers.usdc"));

TEST(AttributeName, IsTheTextAfterTheLastDot) {
  EXPECT_EQ(attribute_name("/P.physxScene:bounceThreshold").value(), "physxScene:bounceThreshold");
  EXPECT_EQ(attribute_name("/P.").value(), "");
  EXPECT_EQ(attribute_name("/P").error().message(), "attribute path has no property name: /P");
}

}  // namespace
}  // namespace velkora_usd_scene
