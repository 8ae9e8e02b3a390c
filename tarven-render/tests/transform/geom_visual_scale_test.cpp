// The scale a geometry visual gets for its current size, by geometry kind.

#include <gtest/gtest.h>

#include "tarven_render/transform/geom_visual_scales.hpp"

namespace tarven_render::transform {
namespace {

using velkora_scene_descriptor::multibody::geom::ShapeType;

struct ScaleCase {
  const char* name;
  ShapeType shape;
  std::array<float, 3> base;
  std::array<float, 3> size;
  Eigen::Vector3f scale;
};

TEST(GeomVisualScale, FollowsTheSizeRatiosOfEachKind) {
  const ScaleCase cases[] = {
      {"sphere radius 0.1 to 0.2", ShapeType::Sphere, {0.1f, 0, 0}, {0.2f, 0, 0}, {2, 2, 2}},
      // Radius on x and z, half height on the visual's long y axis.
      {"capsule (0.1, 0.5) to (0.2, 1.0)", ShapeType::Capsule, {0.1f, 0.5f, 0}, {0.2f, 1.0f, 0}, {2, 2, 2}},
      {"cylinder (0.1, 0.5) to (0.3, 0.5)", ShapeType::Cylinder, {0.1f, 0.5f, 0}, {0.3f, 0.5f, 0}, {3, 1, 3}},
      {"box (1, 2, 4) to (2, 2, 2)", ShapeType::Box, {1, 2, 4}, {2, 2, 2}, {2, 1, 0.5f}},
      {"ellipsoid with a zero base axis", ShapeType::Ellipsoid, {1, 0, 2}, {3, 5, 1}, {3, 1, 0.5f}},
      {"mesh", ShapeType::Mesh, {1, 1, 1}, {2, 2, 2}, {1, 1, 1}},
      {"plane", ShapeType::Plane, {1, 1, 0}, {2, 2, 0}, {1, 1, 1}},
  };
  for (const ScaleCase& c : cases) {
    EXPECT_TRUE(geom_visual_scale(c.shape, c.size, c.base).isApprox(c.scale, 1e-6f))
        << c.name << ": " << geom_visual_scale(c.shape, c.size, c.base).transpose();
  }
}

}  // namespace
}  // namespace tarven_render::transform
