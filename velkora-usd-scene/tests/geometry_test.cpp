// The geometry readers and primvars on the text fixture and on its binary twin.

#include <gtest/gtest.h>

#include "scene_fixture.hpp"
#include "velkora_usd_scene/schemas/geometry.hpp"

namespace velkora_usd_scene {
namespace {

using namespace usd_geometry;
using testing::fixture;

class GeometryReading : public ::testing::TestWithParam<const char*> {
 protected:
  UsdStage stage = UsdStage::open(fixture(GetParam())).value();
  UsdSchemaReadContext context;

  std::optional<UsdGeometry> read(std::string_view path) {
    auto geometry = UsdGeometry::read(stage, path, context);
    EXPECT_TRUE(geometry) << geometry.error().message();
    return geometry ? *geometry : std::nullopt;
  }
  UsdGeometryKind kind(std::string_view path) { return read(path).value().kind; }
  bool renderable(std::string_view path) { return read(path).value().renderable; }
  std::string error(std::string_view path) {
    auto geometry = UsdGeometry::read(stage, path, context);
    return geometry ? "no error" : geometry.error().message();
  }
};

TEST_P(GeometryReading, ShapesWithNothingAuthoredTakeTheirDefaults) {
  EXPECT_EQ(kind("/DefaultCube"), UsdGeometryKind(Cube{2.0}));
  EXPECT_EQ(kind("/DefaultSphere"), UsdGeometryKind(Sphere{1.0}));
  EXPECT_EQ(kind("/DefaultCapsule"), UsdGeometryKind(Capsule{0.5, 1.0, UsdGeomAxis::Z}));
  EXPECT_EQ(kind("/DefaultCylinder"), UsdGeometryKind(Cylinder{1.0, 2.0, UsdGeomAxis::Z}));
  EXPECT_EQ(kind("/DefaultPlane"), UsdGeometryKind(Plane{2.0, 2.0, UsdGeomAxis::Z}));
  EXPECT_EQ(read("/DefaultCube"), (UsdGeometry{.path = "/DefaultCube", .kind = Cube{2.0}}));
  EXPECT_TRUE(context.unsupported_attrs.empty());
}

TEST_P(GeometryReading, AuthoredNumbersOfAnyNumericKindAndTheAxisAreRead) {
  EXPECT_EQ(kind("/Authored"), UsdGeometryKind(Capsule{0.25, 3.0, UsdGeomAxis::Y}));
  EXPECT_EQ(kind("/IntSize"), UsdGeometryKind(Cube{4.0}));
  EXPECT_EQ(kind("/WrongKind"), UsdGeometryKind(Cube{2.0}));
}

TEST_P(GeometryReading, OtherTypeNamesAreNoGeometry) {
  for (const char* path : {"/Cone", "/Xform", "/LowerCube", "/Untyped", "/Looks/Red"})
    EXPECT_EQ(read(path), std::nullopt) << path;
}

TEST_P(GeometryReading, AnAxisOtherThanXYOrZFailsNamingThePrim) {
  EXPECT_EQ(error("/LowerAxis"), "invalid UsdGeom axis \"y\" on /LowerAxis; expected X, Y, or Z");
  EXPECT_EQ(error("/EmptyAxis"), "invalid UsdGeom axis \"\" on /EmptyAxis; expected X, Y, or Z");
  EXPECT_EQ(error("/TwoLetterAxis"), "invalid UsdGeom axis \"XY\" on /TwoLetterAxis; expected X, Y, or Z");
}

TEST_P(GeometryReading, VisibilityAndPurposeDecideWhatRenders) {
  const std::pair<const char*, bool> cases[] = {
      {"/Hidden/Mesh", false},      {"/Guide", false}, {"/Proxy", true}, {"/Render", true},
      {"/GuideParent/Render", true}, {"/GuideParent/Inherits", false}, {"/DefaultCube", true},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(renderable(path), expected) << path;
}

TEST_P(GeometryReading, AMeshKeepsItsPointsFacesAndIndexedTextureCoordinates) {
  EXPECT_EQ(kind("/Textured"), UsdGeometryKind(Mesh{
                                   .points = std::vector<std::array<float, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                   .face_vertex_counts = std::vector<std::int64_t>{3},
                                   .face_vertex_indices = std::vector<std::int64_t>{0, 1, 2},
                                   .st = std::vector<std::array<float, 2>>{{0, 1}, {0, 0}},
                               }));
  EXPECT_EQ(error("/BadIndex"), "primvar index 5 for primvars:st is out of bounds for 3 values");
  EXPECT_EQ(error("/ZeroElementSize"), "primvar elementSize must be positive, got 0");
  // Double-precision coordinates and points are not read, without an error.
  EXPECT_EQ(kind("/DoubleCoordinates"), UsdGeometryKind(Mesh{}));
}

TEST_P(GeometryReading, MaterialBindFaceSubsetsAreKeptInChildOrder) {
  const Mesh mesh = std::get<Mesh>(kind("/Subsets"));
  EXPECT_EQ(mesh.subsets, (std::vector<UsdGeomSubset>{
                              {"/Subsets/Kept", {2, 0}, {"/Looks/Red", "/Looks/Red"}},
                              {"/Subsets/NoIndices", {}, {}},
                          }));
  EXPECT_EQ(error("/NegativeSubset"), "negative GeomSubset face index -3 on /NegativeSubset/Bad");
}

TEST_P(GeometryReading, TheBindingAndCollisionOfTheSamePrimAreRead) {
  EXPECT_EQ(read("/Bound"), (UsdGeometry{.path = "/Bound",
                                         .kind = Cube{2.0},
                                         .material_binding = {"/Looks/Red", "/Looks/Rubber"},
                                         .collision = UsdPhysicsCollision{.collision_enabled = true}}));
  EXPECT_EQ(error("/BadCollider"),
            "invalid PhysicsMeshCollisionAPI physics:approximation token \"ConvexHull\" on /BadCollider");
}

INSTANTIATE_TEST_SUITE_P(BothForms, GeometryReading, ::testing::Values("geometry.usda", "geometry.usdc"));

class PrimvarReading : public GeometryReading {
 protected:
  std::optional<UsdPrimvar> primvar(std::string_view name) { return stage.primvar("/Primvars", name).value(); }
  std::string primvar_error(std::string_view name) {
    auto primvar = stage.primvar("/Primvars", name);
    return primvar ? "no error" : primvar.error().message();
  }
};

TEST_P(PrimvarReading, ThePrefixIsOptionalAndTheRecordKeepsTheShortName) {
  auto weights = primvar("weights");
  EXPECT_EQ(weights, primvar("primvars:weights"));
  EXPECT_EQ(weights, (UsdPrimvar{.name = "weights",
                                 .interpolation = "vertex",
                                 .indices = std::vector<std::int32_t>{1},
                                 .value = usd_value::FloatArray{{0.5f, 0.25f}},
                                 .flattened_value = usd_value::FloatArray{{0.25f}},
                                 .element_size = 2}));
  EXPECT_EQ(primvar("plain"), (UsdPrimvar{.name = "plain",
                                          .interpolation = "constant",
                                          .value = usd_value::FloatArray{{3.0f}},
                                          .flattened_value = usd_value::FloatArray{{3.0f}}}));
  EXPECT_EQ(primvar("missing"), std::nullopt);
}

TEST_P(PrimvarReading, BadIndicesFailWithTheirTexts) {
  EXPECT_EQ(primvar_error("scalar"), "cannot flatten indexed primvar primvars:scalar value Float(1.0)");
  EXPECT_EQ(primvar_error("negative"), "primvar index -1 for primvars:negative is negative");
  EXPECT_EQ(primvar_error("wide"), "primvar index 4294967296 for primvars:wide:indices is out of i32 range");
  EXPECT_EQ(primvar_error("badIndices"), "expected int[] indices for primvars:badIndices:indices, got float[] [0.0]");
  EXPECT_EQ(primvar_error("bad name"), "invalid USD property name: primvars:bad name");
}

INSTANTIATE_TEST_SUITE_P(BothForms, PrimvarReading, ::testing::Values("geometry.usda", "geometry.usdc"));

TEST(PrimvarValues, ElementSizesArePositiveIntegersWithinTheSigned64BitRange) {
  using namespace usd_value;
  const std::pair<UsdValue, std::string> failures[] = {
      {Int{0}, "primvar elementSize must be positive, got 0"},
      {Int{-2}, "primvar elementSize must be positive, got -2"},
      {Uint{0}, "primvar elementSize must be positive, got 0"},
      {Uint{9223372036854775808u}, "primvar elementSize 9223372036854775808 is out of range"},
      {Float{1.5}, "expected integer primvar elementSize, got Float(1.5)"},
      {Token{"2"}, "expected integer primvar elementSize, got Token(\"2\")"},
  };
  for (const auto& [value, message] : failures) EXPECT_EQ(primvar::element_size_from_value(value).error().message(), message);
  EXPECT_EQ(primvar::element_size_from_value(Int{3}).value(), 3u);
  EXPECT_EQ(primvar::element_size_from_value(Uint{9223372036854775807u}).value(), 9223372036854775807u);
}

TEST(PrimvarValues, FlatteningSelectsOneElementPerIndexOfEveryArrayKind) {
  using namespace usd_value;
  const std::vector<std::int32_t> indices{1, 1, 0};
  const std::pair<UsdValue, UsdValue> cases[] = {
      {IntArray{{4, 5}}, IntArray{{5, 5, 4}}},
      {UintArray{{4, 5}}, UintArray{{5, 5, 4}}},
      {DoubleArray{{0.5, 1.5}}, DoubleArray{{1.5, 1.5, 0.5}}},
      {StringArray{{"a", "b"}}, StringArray{{"b", "b", "a"}}},
      {TokenArray{{"a", "b"}}, TokenArray{{"b", "b", "a"}}},
      {Vec3fArray{{{1, 2, 3}, {4, 5, 6}}}, Vec3fArray{{{4, 5, 6}, {4, 5, 6}, {1, 2, 3}}}},
  };
  for (const auto& [value, flattened] : cases) EXPECT_EQ(primvar::flatten_primvar_value(value, indices, "p").value(), flattened);
  EXPECT_EQ(primvar::flatten_primvar_value(PathArray{{"/A"}}, {0}, "p").error().message(),
            "cannot flatten indexed primvar p value PathArray([\"/A\"])");
  EXPECT_EQ(primvar::flatten_primvar_value(IntArray{{1}}, {}, "p").value(), UsdValue(IntArray{}));
}

}  // namespace
}  // namespace velkora_usd_scene
