/*
 * Checks how collider descriptions become collision shapes and contact settings: the friction
 * index is mapped to a kind and count, and low shapes are converted either at their own size or at
 * an override. Height fields take a longer path: ComplexLowCollisionShapes first builds them from
 * the scene's colliders and assets, and convert_shape then looks the ids up in it, so
 * add_height_fields has to run before the conversion. Bad input ends in one of three ways: a fault
 * whose text is compared through fault_of, an empty result, or a printed line. The last test
 * covers the warning for SDF colliders that share a scene with shapes they cannot collide with.
 */
#include <gtest/gtest.h>

#include "phys_collision/height_field/shape.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/builder/contact_model_builder.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_collision/low/model/convert_shape.hpp"

namespace {

using namespace tarvensim_collision::low::model;
namespace cs = phys_collision::shapes::shape;
using Low = tarvensim_core::model::collider::Shape;
using tarvensim_core::model::collider::Collider;

// Runs the callable and turns its outcome into text, so that one string comparison covers both the
// faulting and the passing case. Only Fault is caught; another exception type goes on to the test
// framework.
template <class F>
std::string fault_of(F&& f) {
  try {
    f();
  } catch (const tarven_utils::Fault& fault) {
    return fault.what();
  }
  return "no fault";
}

TEST(FrictionSettings, MapsTheFrictionModelIndex) {
  struct Case {
    std::uint64_t index;
    FrictionKind kind;
    std::uint64_t count;
  };
  // From index 2 to 5 the index itself becomes the pyramid count, so 4 gives Pyramid with 4.
  // Indices 0 and 1 are the special cases None and Cone.
  for (const Case& c : {Case{0, FrictionKind::None, 0}, Case{1, FrictionKind::Cone, 1}, Case{2, FrictionKind::Pyramid, 2},
                        Case{3, FrictionKind::Pyramid, 3}, Case{4, FrictionKind::Pyramid, 4},
                        Case{5, FrictionKind::Pyramid, 5}}) {
    const auto settings = friction_settings(c.index);
    ASSERT_TRUE(settings) << c.index;
    EXPECT_EQ(settings->kind, c.kind);
    EXPECT_EQ(settings->count, c.count);
  }
  ASSERT_FALSE(friction_settings(6));
  EXPECT_EQ(message(friction_settings(6).error()), "Friction model does not allowed more than 5!");
  // Index 1 maps to Cone without an error here, so this message is checked from the enum value
  // directly.
  EXPECT_EQ(message(FrictionModelError::ConeIncomplete), "Cone Friction model not complete yet!");
}

TEST(ConvertShape, PrimitivesKeepTheirSizes) {
  // Primitives carry their sizes themselves, so a null table of complex shapes is accepted.
  const auto cuboid = convert_shape(Low{Low::Cuboid{Eigen::Vector3f(0.5f, 0.5f, 0.5f)}}, nullptr);
  ASSERT_TRUE(cuboid && cuboid->get<cs::Cuboid>());
  EXPECT_EQ(cuboid->get<cs::Cuboid>()->half_extents, Eigen::Vector3f(0.5f, 0.5f, 0.5f));
  const auto capsule = convert_shape(Low{Low::Capsule{0.3f, 0.1f}}, nullptr);
  ASSERT_TRUE(capsule && capsule->get<cs::Capsule>());
  EXPECT_EQ(capsule->get<cs::Capsule>()->half_height, 0.3f);
  EXPECT_EQ(capsule->get<cs::Capsule>()->radius, 0.1f);
  EXPECT_EQ(convert_shape(Low{Low::Sphere{0.2f}}, nullptr)->get<cs::Sphere>()->radius, 0.2f);
  EXPECT_EQ(convert_shape(Low{Low::InfinitePlane{}}, nullptr)->kind(), cs::ShapeKind::InfinitePlane);
  EXPECT_EQ(convert_shape(Low{Low::Ellipsoid{Eigen::Vector3f(1, 2, 3)}}, nullptr)->get<cs::Ellipsoid>()->semi_axes,
            Eigen::Vector3f(1, 2, 3));
}

TEST(ConvertSizedShape, ResizesOnlyTheSizedKindsAndFaultsOnTheNewSize) {
  // Three different values, so a size read from the wrong slot shows up in the comparisons below.
  const std::array<float, 3> size{0.25f, 0.5f, 0.75f};
  const auto sphere = convert_sized_shape(Low{Low::Sphere{1.0f}}, size, nullptr);
  ASSERT_TRUE(sphere && sphere->get<cs::Sphere>());
  EXPECT_EQ(sphere->get<cs::Sphere>()->radius, 0.25f);
  // Both kinds take the radius from size[0] and the half height from size[1], and size[2] plays no
  // part. The shapes start at 1 and 2, so 0.5 and 0.25 can only come from the override.
  for (const Low& low : {Low{Low::Capsule{1.0f, 2.0f}}, Low{Low::Cylinder{1.0f, 2.0f}}}) {
    const auto shape = convert_sized_shape(low, size, nullptr);
    ASSERT_TRUE(shape);
    const auto* capsule = shape->get<cs::Capsule>();
    const auto* cylinder = shape->get<cs::Cylinder>();
    ASSERT_TRUE(capsule || cylinder);
    EXPECT_EQ(capsule ? capsule->half_height : cylinder->half_height, 0.5f);
    EXPECT_EQ(capsule ? capsule->radius : cylinder->radius, 0.25f);
  }
  EXPECT_EQ(convert_sized_shape(Low{Low::Cuboid{Eigen::Vector3f(1, 1, 1)}}, size, nullptr)->get<cs::Cuboid>()->half_extents,
            Eigen::Vector3f(0.25f, 0.5f, 0.75f));
  EXPECT_EQ(
      convert_sized_shape(Low{Low::Ellipsoid{Eigen::Vector3f(1, 1, 1)}}, size, nullptr)->get<cs::Ellipsoid>()->semi_axes,
      Eigen::Vector3f(0.25f, 0.5f, 0.75f));
  // A plane has no size to replace and passes through as the same kind.
  EXPECT_EQ(convert_sized_shape(Low{Low::InfinitePlane{}}, size, nullptr)->kind(), cs::ShapeKind::InfinitePlane);
  // Only the middle entry is zero. As a half height it is accepted for a capsule but faults for a
  // cylinder, and as a cuboid's second length it faults under index 1. The original shapes are all
  // valid, so the fault comes from the new size.
  const std::array<float, 3> flat{1.0f, 0.0f, 1.0f};
  EXPECT_EQ(fault_of([&] { convert_sized_shape(Low{Low::Capsule{1.0f, 1.0f}}, flat, nullptr); }), "no fault");
  EXPECT_EQ(fault_of([&] { convert_sized_shape(Low{Low::Cylinder{1.0f, 1.0f}}, flat, nullptr); }),
            "assertion failed: half_height > 0.0");
  EXPECT_EQ(fault_of([&] { convert_sized_shape(Low{Low::Cuboid{Eigen::Vector3f(1, 1, 1)}}, flat, nullptr); }),
            "assertion failed: length[1] > 0.0");
  EXPECT_EQ(fault_of([&] { convert_sized_shape(Low{Low::Sphere{1.0f}}, {0.0f, 1.0f, 1.0f}, nullptr); }),
            "assertion failed: radius > 0.0");
}

TEST(ConvertShape, InvalidSizesAndMissingComplexShapesFault) {
  struct Case {
    Low shape;
    const char* message;
  };
  // Each row breaks one value, and the expected text names the value that failed. The last two
  // rows are complex shapes, which fault because the table passed below is null.
  const Case cases[] = {
      {Low{Low::Sphere{0.0f}}, "assertion failed: radius > 0.0"},
      {Low{Low::Cylinder{0.0f, 1.0f}}, "assertion failed: half_height > 0.0"},
      {Low{Low::Cylinder{1.0f, -1.0f}}, "assertion failed: radius > 0.0"},
      {Low{Low::Cuboid{Eigen::Vector3f(1, 0, 1)}}, "assertion failed: length[1] > 0.0"},
      {Low{Low::Cuboid{Eigen::Vector3f(1, 1, -1)}}, "assertion failed: length[2] > 0.0"},
      {Low{Low::Ellipsoid{Eigen::Vector3f(1, 1, 0)}}, "Ellipsoid semi-axes must be positive"},
      {Low{Low::HField{0}}, "ComplexCollisionShapes is never None"},
      {Low{Low::ConvexHull{0}}, "ComplexCollisionShapes is never None"},
  };
  for (const Case& c : cases) EXPECT_EQ(fault_of([&] { convert_shape(c.shape, nullptr); }), c.message);
  // An empty table is not the same as a null one: the lookup is reached and the fault is now about
  // the id. An Sdf gives no shape and no fault.
  const ComplexLowCollisionShapes empty;
  EXPECT_EQ(fault_of([&] { convert_shape(Low{Low::HField{3}}, &empty); }), "invalid hfield id");
  EXPECT_EQ(fault_of([&] { convert_shape(Low{Low::ConvexHull{2}}, &empty); }), "invalid runtime convex hull id: 2");
  EXPECT_FALSE(convert_shape(Low{Low::Sdf{0}}, &empty));
}

Collider hfield_collider(std::uint64_t index) {
  Collider c;
  c.shape = Low{Low::HField{index}};
  return c;
}

TEST(ComplexLowCollisionShapes, HeightFieldsBuiltOnceWithRowsReversed) {
  using tarvensim_core::model::hfield::HField;
  HField asset;
  asset.nrow = 3;
  asset.ncol = 2;
  // Each row repeats its own value, so the stored order shows which way the rows went:
  // {1,1,2,2,3,3} must come back as {3,3,2,2,1,1}.
  asset.heights = {1, 1, 2, 2, 3, 3};  // rows a, b, c
  asset.size = {1.0f, 1.0f};
  HField broken = asset;
  // One height where 3 rows by 2 columns need 6, which gives the InvalidHeightsLength error
  // printed below.
  broken.heights = {1.0f};
  broken.name = "broken";
  tarvensim_core::model::scene::LowPhyScene scene;
  // Asset 0 is used by two colliders and asset 1, the broken one, by one. Three colliders
  // therefore lead to two id entries and a single built field.
  scene.colliders = {hfield_collider(0), hfield_collider(1), hfield_collider(0)};
  ComplexLowCollisionShapes shapes;
  // The failed build is reported on stdout and not as a fault. Comparing the whole captured text
  // also proves that the good asset prints nothing.
  testing::internal::CaptureStdout();
  shapes.add_height_fields(scene, tarven_utils::asset::AssetSet<HField>({asset, broken}));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "Failed to create height field for Hfield Some(\"broken\"), error = InvalidHeightsLength\n");

  ASSERT_EQ(shapes.hfield_ids.size(), 2u);
  // A failed asset keeps an entry holding the null id. That is how conversion tells it from an
  // unknown id: the first yields no shape, the second faults.
  EXPECT_EQ(shapes.hfield_ids.at(1), phys_collision::shapes::NULL_SHAPE_ID);
  const auto* set = shapes.shape_sets.find_set<phys_collision::height_field::shape::HeightField>();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->len(), 1u);
  const auto* field = set->get(shapes.hfield_ids.at(0));
  ASSERT_NE(field, nullptr);
  const std::vector<float> expected{3, 3, 2, 2, 1, 1};
  EXPECT_EQ(std::vector<float>(field->heights().begin(), field->heights().end()), expected);

  const auto first = convert_shape(scene.colliders[0].shape, &shapes);
  const auto again = convert_shape(scene.colliders[2].shape, &shapes);
  ASSERT_TRUE(first && again);
  // Both colliders refer to the same stored field, not to two equal copies.
  EXPECT_EQ(first->get<cs::HeightField>()->shape_id, again->get<cs::HeightField>()->shape_id);
  EXPECT_FALSE(convert_shape(scene.colliders[1].shape, &shapes));  // failed: never collides

  tarvensim_core::model::scene::LowPhyScene past_end;
  // Index 5 points past an empty asset set. Unlike an asset with bad data, this faults instead of
  // printing and carrying on.
  past_end.colliders = {hfield_collider(5)};
  EXPECT_EQ(fault_of([&] { ComplexLowCollisionShapes().add_height_fields(past_end, {}); }),
            "invalid height field id");
}

Collider collider_of(Low shape) {
  Collider c;
  c.shape = std::move(shape);
  return c;
}

TEST(SdfWarning, OnlyWhenSdfMeetsUnsupportedShapes) {
  const Collider sdf = collider_of(Low{Low::Sdf{0}});
  // Two SDF colliders plus one of each shape an SDF can meet. The SDF count of 2 comes back in the
  // warning text below.
  const std::vector<Collider> supported{sdf, sdf, collider_of(Low{Low::Sphere{1}}), collider_of(Low{Low::Cuboid{Eigen::Vector3f::Ones()}}),
                                        collider_of(Low{Low::Capsule{1, 1}}), collider_of(Low{Low::Cylinder{1, 1}})};
  EXPECT_FALSE(tarvensim_collision::builder::unsupported_sdf_pairs_warning(supported));
  // Shapes that an SDF cannot meet cause no warning as long as the scene holds no SDF.
  const std::vector<Collider> without_sdf{collider_of(Low{Low::Ellipsoid{Eigen::Vector3f::Ones()}}), collider_of(Low{Low::InfinitePlane{}})};
  EXPECT_FALSE(tarvensim_collision::builder::unsupported_sdf_pairs_warning(without_sdf));
  std::vector<Collider> mixed = supported;
  // The ellipsoid goes in before the hull, yet the text lists ConvexHull first, so the listing
  // does not follow collider order. The upper bound is SDF colliders times unsupported colliders:
  // 2 × 2 = 4.
  mixed.push_back(collider_of(Low{Low::Ellipsoid{Eigen::Vector3f::Ones()}}));
  mixed.push_back(collider_of(Low{Low::ConvexHull{0}}));
  EXPECT_EQ(tarvensim_collision::builder::unsupported_sdf_pairs_warning(mixed),
            "unsupported SDF collision pairs detected; current support is SDF x {SDF, Sphere, Cuboid, Capsule, "
            "Cylinder}; SDF colliders: 2; unsupported colliders by shape: ConvexHull=1, Ellipsoid=1; potential pair "
            "upper bound: 4; the upper bound does not account for collision masks, explicit collision exclusions, "
            "self-collision rules, or spatial separation; unsupported pairs will not generate contacts and objects "
            "may pass through each other");
}

}  // namespace
