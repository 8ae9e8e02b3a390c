/*
 * Feeds hand-built Geom values to the geom compiler and checks the shape, contact model, friction,
 * colour, mask and pose that come out. Tests of valid input go through compiled, which turns an
 * error or an empty result into a test failure plus a default geometry. Error tests call compile
 * directly, because they need the returned message or the thrown Fault. Position, orientation and
 * size are checked one step earlier, on the result of compile_pose_size. Every call passes default
 * options, so the expected numbers hold for those settings only.
 */
#include "mjcf2vsd/compile/body/geom.hpp"

#include <tarven_utils/fault.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace geom_test {

namespace {

namespace vsd = velkora_scene_descriptor;
using mjcf2vsd::compile::body::geom::compile;
using mjcf2vsd::compile::body::geom::compile_pose_size;
using mjcf_parser::model::Geom;
using mjcf_parser::model::GeomType;
using vsd::multibody::geom::ShapeType;

// The result nests an optional inside an error-carrying type: an error fails both expectations,
// while a geom that compiles to nothing fails only the second. The message is streamed only when
// the first expectation fails, so error() is not touched on success.
vsd::multibody::geom::Geometry compiled(Geom geom) {
  auto result = compile(std::move(geom), {});
  EXPECT_TRUE(result.has_value()) << result.error().message();
  EXPECT_TRUE(result.value_or(std::nullopt).has_value());
  // Both layers fall back to a default Geometry, so a failing case is reported and the caller's
  // remaining checks still run.
  return result.value_or(std::nullopt).value_or(vsd::multibody::geom::Geometry{});
}

// An empty type is a case of its own: it means the attribute was not written, and the shape table
// expects a sphere for it.
Geom typed(std::optional<GeomType> type, std::optional<std::vector<float>> size = std::nullopt) {
  Geom geom;
  geom.type_ = type;
  geom.size = std::move(size);
  return geom;
}

TEST(GeomCompile, Shapes) {
  // A plane is finite for the sizes {5, 5, 1}, but infinite when the first size is 0, when only
  // one size is given, or when there is none. The mesh, sdf and hfield rows set their reference
  // inside a lambda, since compiling those types without one throws.
  const struct {
    Geom geom;
    ShapeType shape;
  } cases[] = {
      {typed(GeomType::plane), ShapeType::InfinitePlane},
      {typed(GeomType::plane, std::vector<float>{0, 5, 1}), ShapeType::InfinitePlane},
      {typed(GeomType::plane, std::vector<float>{5, 5, 1}), ShapeType::Plane},
      {typed(GeomType::plane, std::vector<float>{5}), ShapeType::InfinitePlane},
      {typed(std::nullopt), ShapeType::Sphere},
      {typed(GeomType::sphere), ShapeType::Sphere},
      {typed(GeomType::capsule), ShapeType::Capsule},
      {typed(GeomType::cylinder), ShapeType::Cylinder},
      {typed(GeomType::box), ShapeType::Box},
      {typed(GeomType::ellipsoid), ShapeType::Ellipsoid},
      {[] { auto g = typed(GeomType::mesh); g.mesh = "m"; return g; }(), ShapeType::Mesh},
      {[] { auto g = typed(GeomType::sdf); g.mesh = "m"; return g; }(), ShapeType::Sdf},
      {[] { auto g = typed(GeomType::hfield); g.hfield = "h"; return g; }(), ShapeType::HField},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    EXPECT_EQ(compiled(c.geom).shape, c.shape);
  }
}

TEST(GeomCompile, MissingReferencesAreFaults) {
  // A missing reference is thrown as a Fault, not handed back in the result as a bad colour is.
  EXPECT_THROW(
      {
        try {
          (void)compile(typed(GeomType::mesh), {});
        } catch (const tarven_utils::Fault& fault) {
          EXPECT_STREQ(fault.what(), "Mesh geometry must have a mesh attribute");
          // Rethrown so that the surrounding EXPECT_THROW still sees the exception; swallowing it
          // here would make that check fail.
          throw;
        }
      },
      tarven_utils::Fault);
  EXPECT_THROW((void)compile(typed(GeomType::hfield), {}), tarven_utils::Fault);
  EXPECT_THROW((void)compile(typed(GeomType::sdf), {}), tarven_utils::Fault);
}

TEST(GeomCompile, ContactModelAndFriction) {
  // Returns a copy, because the compiled geometry is a temporary that is gone once the statement
  // ends. std::get throws if the geom was given another kind of contact model.
  const auto impedance_of = [](const Geom& geom) {
    return std::get<vsd::force::ImpedanceModel>(compiled(geom).physics_material.contact_model).value;
  };
  Geom a;
  a.solref = std::vector<float>{0.01f, 0.5f};
  // With positive solref values t and r, k = 1/(t²·r²) and d = 2/t. Here that is 1/(0.0001 · 0.25)
  // = 40000 and 2/0.01 = 200.
  EXPECT_FLOAT_EQ(impedance_of(a).spring.k, 40000.0f);
  EXPECT_FLOAT_EQ(impedance_of(a).spring.d, 200.0f);
  a.solref = std::vector<float>{-100, -10};
  // Two negative values are taken directly as stiffness and damping with the sign flipped, so no
  // time constant is involved.
  EXPECT_EQ(impedance_of(a).spring, (vsd::force::StiffnessDamping{100, 10}));
  a.solref = std::vector<float>{0.01f};
  // A short solref replaces only the leading value: with the damping ratio left at 1, k = 1/0.01²
  // = 10000.
  EXPECT_FLOAT_EQ(impedance_of(a).spring.k, 10000.0f);  // d stays 1
  a.solimp = std::vector<float>{0.8f};
  // The one value given replaces the first entry, and the other four keep their defaults.
  EXPECT_EQ(impedance_of(a).impedance, (vsd::force::Impedance{0.8f, 0.95f, 0.001f, 0.5f, 2.0f}));

  Geom hard;
  hard._hard = true;
  hard.solimp = std::vector<float>{0.9f, 0.95f, 0.001f, 0.5f, 0.1f};  // not read
  EXPECT_EQ(compiled(hard).physics_material.contact_model, (vsd::force::ConstraintForceModel{vsd::force::Hard{0, 0}}));

  Geom friction;
  friction.friction = std::vector<float>{0.7f};
  // Friction is filled from the front: 0.7 replaces the first coefficient, while 0.005 and 0.0001
  // are the defaults of the other two.
  EXPECT_EQ(compiled(friction).physics_material.friction, (std::array<float, 3>{0.7f, 0.005f, 0.0001f}));
  friction.friction = std::vector<float>{0.7f, 0.1f, 0.2f, 0.3f};
  // A fourth value is dropped without an error.
  EXPECT_EQ(compiled(friction).physics_material.friction, (std::array<float, 3>{0.7f, 0.1f, 0.2f}));
}

TEST(GeomCompile, Colour) {
  // This grey doubles as the default colour. Written next to a material it counts as not set, so
  // the material's own look is kept; with neither material nor rgba it is what the geom gets.
  const std::array<float, 4> grey{0.5f, 0.5f, 0.5f, 1.0f};
  const struct {
    const char* label;
    std::optional<std::string> material;
    std::optional<std::array<float, 4>> rgba;
    std::optional<std::array<float, 4>> color;
  } cases[] = {
      {"material only", "m", std::nullopt, std::nullopt},
      {"material with default rgba", "m", grey, std::nullopt},
      {"material with red", "m", std::array<float, 4>{1, 0, 0, 1}, std::array<float, 4>{1, 0, 0, 1}},
      {"nothing", std::nullopt, std::nullopt, grey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Geom geom;
    geom.material = c.material;
    geom.rgba = c.rgba;
    const auto out = compiled(geom);
    EXPECT_EQ(out.visual.material, c.material);
    // Presence is compared separately from the value, so a colour that appears where none is
    // expected is caught too.
    EXPECT_EQ(out.visual.color.has_value(), c.color.has_value());
    if (c.color) {
      EXPECT_EQ(out.visual.color->rgba, *c.color);
    }
  }
  Geom bad;
  bad.rgba = std::array<float, 4>{0, 2, 0, 1};
  bad.info = "at line: 3";
  // Only the second channel, 2, is out of range, yet the message lists all four. The text in info
  // follows after a space, so the user can find the element.
  EXPECT_EQ(compile(bad, {}).error().message(), "Color must be in the range 0.0..=1.0:[0.0, 2.0, 0.0, 1.0] at line: 3");
  bad.material = "m";  // colour is set (not the default), so it is still checked
  EXPECT_FALSE(compile(bad, {}).has_value());
}

TEST(GeomCompile, DefaultsAndCopies) {
  const auto plain = compiled({});
  EXPECT_EQ(plain.collision_mask.collide_group, 1u);
  EXPECT_EQ(plain.collision_mask.collide_with, 1u);
  EXPECT_EQ(plain.physics_material.condim, 3);
  EXPECT_EQ(plain.physics_material.density, 1000.0f);
  EXPECT_EQ(plain.physics_material.force_mix, 1.0f);
  EXPECT_EQ(plain.visual.group, 0);
  EXPECT_EQ(plain.priority, 0u);
  EXPECT_EQ(plain.margin, 0.0f);
  EXPECT_EQ(plain.gap, 0.0f);
  // An unwritten mass stays empty and is not turned into zero.
  EXPECT_FALSE(plain.inertial.mass.has_value());
  EXPECT_FALSE(plain.mesh_scale.has_value());

  // Values differ from the defaults and mostly from each other, so a field that is skipped or
  // swapped shows up: contype 2 must land in collide_group and conaffinity 4 in collide_with.
  Geom geom;
  geom.name = "g";
  geom.mass = 0.0f;
  geom.contype = 2;
  geom.conaffinity = 4;
  geom.condim = 6;
  geom.group = 3;
  geom.priority = 7;
  geom.density = 5;
  geom.solmix = 0.5f;
  geom.margin = 0.1f;
  geom.gap = 0.05f;
  const auto out = compiled(geom);
  EXPECT_EQ(out.name, "g");
  // A written zero is a real value and must survive as one, unlike the absent mass above.
  EXPECT_EQ(out.inertial.mass, 0.0f);
  EXPECT_FALSE(out.inertial.pos.has_value());
  EXPECT_FALSE(out.inertial.orientation.has_value());
  EXPECT_FALSE(out.inertial.diag_inertia.has_value());
  EXPECT_EQ(out.collision_mask.collide_group, 2u);
  EXPECT_EQ(out.collision_mask.collide_with, 4u);
  EXPECT_EQ(out.physics_material.condim, 6);
  EXPECT_EQ(out.visual.group, 3);
  EXPECT_EQ(out.priority, 7u);
  EXPECT_EQ(out.physics_material.density, 5.0f);
  EXPECT_EQ(out.physics_material.force_mix, 0.5f);
  EXPECT_EQ(out.margin, 0.1f);
  EXPECT_EQ(out.gap, 0.05f);
}

TEST(GeomPoseSize, FromToAndWrittenPose) {
  const float s = std::sqrt(0.5f);
  auto capsule = typed(GeomType::capsule, std::vector<float>{0.1f});
  capsule.fromto = std::array<float, 6>{0, 0, 0, 0, 0, 2};
  capsule.pos = std::array<float, 3>{5, 5, 5};  // ignored with fromto
  const auto c = *compile_pose_size(capsule, {});
  // The position is the midpoint of the two ends, (0, 0, 0) and (0, 0, 2). The segment already
  // runs along +z, so no turn is needed.
  EXPECT_EQ(c.position, Eigen::Vector3f(0, 0, 1));
  EXPECT_EQ(c.orientation.coeffs(), Eigen::Quaternionf::Identity().coeffs());
  // Half the segment length, 2/2 = 1, goes into the second size slot for a capsule.
  EXPECT_EQ(c.size, (std::array<float, 3>{0.1f, 1, 0}));

  auto box = typed(GeomType::box, std::vector<float>{0.1f, 0.2f, 0.3f});
  box.fromto = std::array<float, 6>{0, 0, 0, 2, 0, 0};
  const auto b = *compile_pose_size(box, {});
  EXPECT_EQ(b.position, Eigen::Vector3f(1, 0, 0));
  // Coefficients are in x, y, z, w order. Turning z onto x is 90° about y, which gives sin 45° in
  // y and cos 45° in w.
  EXPECT_TRUE(b.orientation.coeffs().isApprox(Eigen::Vector4f(0, s, 0, s), 1e-6f));
  // For a box the first size is used for both cross-section sides and the half length goes last,
  // so the written 0.2 and 0.3 are replaced.
  EXPECT_EQ(b.size, (std::array<float, 3>{0.1f, 0.1f, 1}));

  auto down = typed(GeomType::cylinder, std::vector<float>{0.1f, 9, 0.3f});
  down.fromto = std::array<float, 6>{0, 0, 1, 0, 0, -1};
  const auto d = *compile_pose_size(down, {});
  // A segment pointing straight down is a half turn, taken about x. The tiny w is the float cosine
  // of π/2, which is not exactly zero.
  EXPECT_TRUE(d.orientation.coeffs().isApprox(Eigen::Vector4f(1, 0, 0, -4.371139e-8f)));
  // The half length 1 replaces the written 9, and the third size passes through unchanged.
  EXPECT_EQ(d.size, (std::array<float, 3>{0.1f, 1, 0.3f}));

  auto placed = typed(GeomType::sphere, std::vector<float>{0.5f});
  placed.pos = std::array<float, 3>{1, 2, 3};
  placed.zaxis = std::array<float, 3>{1, 0, 0};
  const auto p = *compile_pose_size(placed, {});
  EXPECT_EQ(p.position, Eigen::Vector3f(1, 2, 3));
  EXPECT_TRUE(p.orientation.coeffs().isApprox(Eigen::Vector4f(0, s, 0, s), 1e-6f));
  // Sizes that were not written are padded with zeros.
  EXPECT_EQ(p.size, (std::array<float, 3>{0.5f, 0, 0}));

  auto zero = typed(GeomType::sphere);
  zero.axisangle = std::array<float, 4>{0, 0, 0, 1};
  zero.info = "at line: 6";
  // Goes through compile to show that an error from the orientation reaches the caller with the
  // location attached.
  EXPECT_EQ(compile(zero, {}).error().message(), "axisangle must not have a zero-length axis at line: 6");
}

}  // namespace

}  // namespace geom_test
