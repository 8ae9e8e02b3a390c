#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <numbers>

#include "scene_fixture.hpp"
#include "transform_matchers.hpp"
#include "velkora_usd_scene/transform/xform_op.hpp"
#include "velkora_usd_scene/usd_stage.hpp"

namespace velkora_usd_scene::transform {
namespace {

using testing::affine;
using testing::fixture;
using testing::near_matrix;
using testing::transform_point;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

Eigen::Matrix3d about(double degrees, const Eigen::Vector3d& axis) {
  return Eigen::AngleAxisd(radians(degrees), axis).toRotationMatrix();
}

class XformOps : public ::testing::Test {
 protected:
  UsdStage stage = UsdStage::open(fixture("transforms.usda")).value();

  Matrix4 local(const std::string& prim) {
    auto result = stage.xformable(prim).value().default_local_to_parent_transform();
    if (!result) ADD_FAILURE() << prim << ": " << result.error().message();
    return result ? result->matrix : Matrix4::Constant(std::nan(""));
  }
  std::string error(const std::string& prim) {
    auto result = stage.xformable(prim).value().default_local_to_parent_transform();
    return result ? std::string("no error") : result.error().message();
  }
  bool resets(const std::string& prim) { return stage.xformable(prim).value().has_reset_xform_stack().value(); }
};

TEST_F(XformOps, NoOrderOrAnEmptyOrderIsTheIdentityWithoutReset) {
  for (const char* prim : {"/NoOrder", "/EmptyOrder", "/NoValue"}) {
    SCOPED_TRACE(prim);
    EXPECT_EQ(local(prim), Matrix4::Identity());
    EXPECT_FALSE(resets(prim));
  }
}

TEST_F(XformOps, TheLastListedOperationActsFirst) {
  // Scale by 2, then rotate 90° about Z, then translate by (1, 2, 3).
  EXPECT_TRUE(transform_point(local("/Trs"), {1, 0, 0}).isApprox(Eigen::Vector3d(1, 4, 3), 1e-12));
  EXPECT_TRUE(near_matrix(local("/Trs"), affine(about(90, Eigen::Vector3d::UnitZ()), {1, 2, 3}, {2, 2, 2})));
}

TEST_F(XformOps, APivotPairRotatesAboutThePivot) {
  // (0, 2, 0) is one unit from the pivot (0, 1, 0) along y; 90° about X takes it to +z.
  EXPECT_TRUE(transform_point(local("/Pivot"), {0, 2, 0}).isApprox(Eigen::Vector3d(0, 1, 1), 1e-12));
  EXPECT_TRUE(transform_point(local("/Pivot"), {0, 1, 0}).isApprox(Eigen::Vector3d(0, 1, 0), 1e-12));
}

TEST_F(XformOps, AnOperationNextToItsInverseCancelsButItsLaterEntryIsStillRead) {
  EXPECT_EQ(local("/CancelledPair"), Matrix4::Identity());
  EXPECT_EQ(error("/CancelledPairInvalid"),
            "invalid xformOp `!invert!xformOp:translate:pivot` (kind `translate`) on `/CancelledPairInvalid`: "
            "expected 3D numeric vector, got authored type `int3`");
  EXPECT_EQ(error("/CancelledPairUnknownLater"),
            "invalid xformOp `xformOp:foo` (kind `foo`) on `/CancelledPairUnknownLater`: expected supported xform "
            "op kind, got unknown kind with no authored type");
}

TEST_F(XformOps, TheResetTokenDropsItselfAndEverythingBefore) {
  Matrix4 translation = affine(Eigen::Matrix3d::Identity(), {1, 2, 3});
  EXPECT_EQ(local("/ResetFirst"), translation);
  EXPECT_TRUE(resets("/ResetFirst"));
  EXPECT_EQ(local("/ResetMiddle"), translation);
  EXPECT_TRUE(resets("/ResetMiddle"));
  EXPECT_FALSE(resets("/Trs"));
}

TEST_F(XformOps, EulerRotationsApplyTheirAxesInLetterOrder) {
  EXPECT_TRUE(near_matrix(local("/RotateXYZ"), local("/RotateX")));
  EXPECT_TRUE(near_matrix(local("/RotateX"), affine(about(90, Eigen::Vector3d::UnitX()), Eigen::Vector3d::Zero())));
  // rotateZYX (α, β, γ) = Rz(γ) · Ry(β) · Rx(α): Z first on a row vector.
  Eigen::Matrix3d zyx = about(30, Eigen::Vector3d::UnitX()) * about(40, Eigen::Vector3d::UnitY()) *
                        about(50, Eigen::Vector3d::UnitZ());
  EXPECT_TRUE(near_matrix(local("/RotateZYX"), affine(zyx, Eigen::Vector3d::Zero())));
  EXPECT_TRUE(near_matrix(local("/RotateZYX"), local("/RotateByAxes")));
  // rotateYXZ = Ry · Rx · Rz: Y first.
  Eigen::Matrix3d yxz = about(50, Eigen::Vector3d::UnitZ()) * about(30, Eigen::Vector3d::UnitX()) *
                        about(40, Eigen::Vector3d::UnitY());
  EXPECT_TRUE(near_matrix(local("/RotateYXZ"), affine(yxz, Eigen::Vector3d::Zero())));
}

TEST_F(XformOps, InvertedOperationsContributeTheirInverse) {
  EXPECT_EQ(local("/InvertScale"), affine(Eigen::Matrix3d::Identity(), Eigen::Vector3d::Zero(), {0.5, 1, 1}));
  EXPECT_EQ(error("/InvertZeroScale"), "xformOp `!invert!xformOp:scaleX` matrix is singular and cannot be inverted");
  Matrix4 authored = affine(Eigen::Matrix3d::Identity(), {4, 5, 6}, {2, 1, 1});
  EXPECT_TRUE(near_matrix(local("/Matrix") * authored, Matrix4::Identity()));
}

TEST_F(XformOps, ScalarsQuaternionsAndRoleTypesAreWidenedToDouble) {
  EXPECT_EQ(local("/Scalars"), affine(Eigen::Matrix3d::Identity(), {3, 4, 5}, {1, 2, 3}));
  EXPECT_TRUE(near_matrix(local("/Orient"), affine(about(90, Eigen::Vector3d::UnitZ()), Eigen::Vector3d::Zero()), 1e-6));
  // Used as authored: (0, 2, 0, 0) gives the diagonal (1, 1 − 2·4, 1 − 2·4), where the
  // normalised quaternion would give (1, −1, −1).
  EXPECT_EQ(local("/OrientUnnormalised"), affine(Eigen::Matrix3d::Identity(), Eigen::Vector3d::Zero(), {1, -7, -7}));
  EXPECT_EQ(local("/PointRole"), affine(Eigen::Matrix3d::Identity(), {7, 8, 9}));
  EXPECT_EQ(local("/UnprefixedKind"), affine(Eigen::Matrix3d::Identity(), {1, 2, 3}));
}

TEST_F(XformOps, ADefaultValueWinsOverTimeSamplesAndSamplesAloneFail) {
  EXPECT_TRUE(near_matrix(local("/SampledWithDefault"), affine(about(90, Eigen::Vector3d::UnitZ()), Eigen::Vector3d::Zero())));
  EXPECT_EQ(error("/SampledOnly"),
            "time-sampled xformOp `xformOp:rotateZ` on `/SampledOnly` has no default value; time-sampled transforms "
            "are unsupported");
}

TEST_F(XformOps, ValuesOfTheWrongTypeNameTheShapeExpected) {
  const std::pair<const char*, const char*> cases[] = {
      {"/RotateUint",
       "invalid xformOp `xformOp:rotateX` (kind `rotateX`) on `/RotateUint`: expected numeric scalar, got authored "
       "type `uint`"},
      {"/TranslateInt3",
       "invalid xformOp `xformOp:translate` (kind `translate`) on `/TranslateInt3`: expected 3D numeric vector, got "
       "authored type `int3`"},
      {"/OrientAsVector",
       "invalid xformOp `xformOp:orient` (kind `orient`) on `/OrientAsVector`: expected quaternion, got authored type "
       "`float4`"},
      {"/TransformAsFloats",
       "invalid xformOp `!invert!xformOp:transform` (kind `transform`) on `/TransformAsFloats`: expected 4x4 double "
       "matrix, got authored type `double[]`"},
      {"/ScaleBool",
       "invalid xformOp `xformOp:scaleX` (kind `scaleX`) on `/ScaleBool`: expected numeric scalar, got authored type "
       "`bool`"},
  };
  for (const auto& [prim, message] : cases) EXPECT_EQ(error(prim), message);
}

TEST_F(XformOps, UnknownKindsFailBeforeAnyValueIsRead) {
  EXPECT_EQ(error("/UnknownKind"),
            "invalid xformOp `xformOp:foo` (kind `foo`) on `/UnknownKind`: expected supported xform op kind, got "
            "unknown kind with no authored type");
  EXPECT_EQ(error("/UnknownKindTyped"),
            "invalid xformOp `!invert!xformOp:skew:x` (kind `skew`) on `/UnknownKindTyped`: expected supported xform "
            "op kind, got unknown kind with authored type `double`");
}

TEST_F(XformOps, AnOrderThatIsNotATokenListIsAnError) {
  EXPECT_EQ(error("/OrderNotTokens"), "expected token[] xformOpOrder on `/OrderNotTokens`, got int 3");
  EXPECT_FALSE(stage.xformable("/OrderNotTokens").value().has_reset_xform_stack());
}

TEST_F(XformOps, LoadingOneEntryGivesItsKindInverseFlagAndValue) {
  AnyXformable pivot = stage.xformable("/Pivot").value();
  auto op = load_default_xform_op(pivot, "!invert!xformOp:translate:pivot");
  ASSERT_TRUE(op) << op.error().message();
  EXPECT_EQ(op->kind, "translate");
  EXPECT_TRUE(op->inverse);
  ASSERT_TRUE(op->value);
  EXPECT_EQ(std::get<Eigen::Vector3d>(*op->value), Eigen::Vector3d(0, 1, 0));
}

TEST(QuaternionValues, OnlyQuaternionTypesGiveComponentsRealPartFirst) {
  EXPECT_EQ(value_to_quat_wxyz(usd::Value{"quatf", usd::Tuple{{1, 2, 3, 4}}}), (QuatWxyz{1, 2, 3, 4}));
  EXPECT_EQ(value_to_quat_wxyz(usd::Value{"quath", usd::Tuple{{0.5, 0, 0, 0.5}}}), (QuatWxyz{0.5, 0, 0, 0.5}));
  EXPECT_EQ(value_to_quat_wxyz(usd::Value{"float4", usd::Tuple{{1, 2, 3, 4}}}), std::nullopt);
  EXPECT_EQ(value_to_quat_wxyz(usd::Value{"double", 1.0}), std::nullopt);
}

}  // namespace
}  // namespace velkora_usd_scene::transform
