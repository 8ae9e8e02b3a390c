/*
 * Fixes the contract of the shape types: which sizes their constructors accept, and the
 * axis-aligned box each reports in its own frame. Capsules and cylinders take a half height and
 * then a radius, and need an axis to be told where their length lies. The bounds are compared
 * exactly, without a tolerance, and rejected sizes are compared by fault text, which also shows
 * which check ran first.
 */
#include "phys_geom/shape.hpp"

#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"

namespace shape_test {

namespace {

using namespace phys_geom::shape;
using phys_geom::aabb3::Aabb3;

// NaN compares false with everything, so a check written as "radius > 0.0" rejects it, while
// "radius <= 0.0" as the failure test would let it through.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Shape, AxisSelector) {
  EXPECT_EQ(shape_axis(2), ShapeAxis::Z);
  EXPECT_EQ(shape_axis(1), ShapeAxis::Y);
  EXPECT_EQ(shape_axis(0), ShapeAxis::X);
  // A selector outside 0..2 falls back to X instead of faulting.
  EXPECT_EQ(shape_axis(7), ShapeAxis::X);
}

TEST(Shape, CapsuleKeepsItsValuesAndZeroHalfHeightIsASphere) {
  const Capsule sphere_like(0.0f, 1.0f);
  EXPECT_EQ(sphere_like.half_height(), 0.0f);
  EXPECT_EQ(sphere_like.radius(), 1.0f);
  // With no straight section just the two caps remain, so the box is ±1 on each axis whichever
  // axis is chosen.
  EXPECT_EQ(sphere_like.local_bound(ShapeAxis::Z), Sphere(1.0f).local_bound());
}

TEST(Shape, LocalBounds) {
  struct Case { const char* name; Aabb3 bound; Aabb3 expected; };
  // A capsule's caps add to its length, so half height 1 and radius 0.5 reach 1.5, while a
  // cylinder of half height 2 stops at 2. Cuboid takes full edge lengths, so {2, 4, 1} reaches (1,
  // 2, 0.5); Ellipsoid takes semi-axes, which are the reach itself.
  const Case cases[] = {
      {"sphere", Sphere(2).local_bound(), {{-2, -2, -2}, {2, 2, 2}}},
      {"capsule z", Capsule(1, 0.5f).local_bound(ShapeAxis::Z), {{-0.5f, -0.5f, -1.5f}, {0.5f, 0.5f, 1.5f}}},
      {"capsule y", Capsule(1, 0.5f).local_bound(ShapeAxis::Y), {{-0.5f, -1.5f, -0.5f}, {0.5f, 1.5f, 0.5f}}},
      {"capsule x", Capsule(1, 0.5f).local_bound(ShapeAxis::X), {{-1.5f, -0.5f, -0.5f}, {1.5f, 0.5f, 0.5f}}},
      {"cylinder z", Cylinder(2, 0.25f).local_bound(ShapeAxis::Z), {{-0.25f, -0.25f, -2}, {0.25f, 0.25f, 2}}},
      {"cylinder x", Cylinder(2, 0.25f).local_bound(ShapeAxis::X), {{-2, -0.25f, -0.25f}, {2, 0.25f, 0.25f}}},
      {"cuboid", Cuboid({2, 4, 1}).local_bound(), {{-1, -2, -0.5f}, {1, 2, 0.5f}}},
      {"ellipsoid", Ellipsoid({1, 2, 3}).local_bound(), {{-1, -2, -3}, {1, 2, 3}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.bound.min, c.expected.min) << c.name;
    EXPECT_EQ(c.bound.max, c.expected.max) << c.name;
  }
}

TEST(Shape, SizePreconditions) {
  struct Case { const char* name; std::function<void()> make; const char* message; };
  // Cases with several bad sizes pin the order of the checks: a cylinder tests its radius first, a
  // capsule its half height. A capsule may have half height 0, a cylinder may not.
  const Case cases[] = {
      {"sphere zero", [] { (void)Sphere(0); }, "assertion failed: radius > 0.0"},
      {"sphere NaN", [] { (void)Sphere(kNaN); }, "assertion failed: radius > 0.0"},
      {"cylinder radius first", [] { (void)Cylinder(0, 0); }, "assertion failed: radius > 0.0"},
      {"cylinder zero height", [] { (void)Cylinder(0, 1); }, "assertion failed: half_height > 0.0"},
      {"capsule height first", [] { (void)Capsule(-1, 0); }, "assertion failed: half_height >= 0.0"},
      {"capsule NaN height", [] { (void)Capsule(kNaN, 1); }, "assertion failed: half_height >= 0.0"},
      {"capsule zero radius", [] { (void)Capsule(1, 0); }, "assertion failed: radius > 0.0"},
      {"capsule negative radius", [] { (void)Capsule(0, -1); }, "assertion failed: radius > 0.0"},
      {"capsule NaN radius", [] { (void)Capsule(1, kNaN); }, "assertion failed: radius > 0.0"},
      {"cuboid x first", [] { (void)Cuboid({0, 0, 0}); }, "assertion failed: length[0] > 0.0"},
      {"cuboid y", [] { (void)Cuboid({1, -1, 0}); }, "assertion failed: length[1] > 0.0"},
      {"cuboid z", [] { (void)Cuboid({1, 1, kNaN}); }, "assertion failed: length[2] > 0.0"},
      {"ellipsoid", [] { (void)Ellipsoid({1, 1, 0}); }, "Ellipsoid semi-axes must be positive"},
      {"ellipsoid NaN", [] { (void)Ellipsoid({kNaN, 1, 1}); }, "Ellipsoid semi-axes must be positive"},
  };
  for (const Case& c : cases) EXPECT_EQ(fault_message(c.make), c.message) << c.name;
}

}  // namespace

}  // namespace shape_test
