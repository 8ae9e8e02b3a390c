// A cooked octree as the collision shapes read it: the SDF field built from it and the
// shape's ray casts.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "phys_collision/raycast/ray.hpp"
#include "phys_collision/shapes/sdf/sdf_octree_field.hpp"
#include "phys_collision/shapes/sdf/sdf_shape.hpp"
#include "tarvensim_sdf_cooking/builder/build_sdf_octree_data.hpp"
#include "velkora_scene_descriptor/mesh.hpp"

namespace tarvensim_sdf_cooking {
namespace cooked_field_test {
namespace {

using Eigen::Vector3f;
using phys_collision::shapes::sdf::SdfOctreeField;
using phys_collision::shapes::sdf::SdfSampleError;
using phys_collision::shapes::sdf::SdfShape;

/// The box [−0.5, 0.5]³ as 12 triangles.
velkora_scene_descriptor::mesh::MeshData centred_unit_cube() {
  velkora_scene_descriptor::mesh::MeshData mesh;
  for (int k = 0; k < 8; ++k) {
    // The bits of k pick the corner: 4 for x, 2 for y, 1 for z. Vertex 5 (binary 101) is therefore
    // (0.5, −0.5, 0.5), and the triangle indices below rely on this numbering.
    mesh.vertices.emplace_back((k & 4) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f, (k & 1) ? 0.5f : -0.5f);
  }
  using Tri = Eigen::Matrix<std::uint32_t, 3, 1>;
  // Each triangle is wound counter-clockwise seen from outside, so its normal points out of the
  // box. For {0, 1, 3} the edges (0, 0, 1) and (0, 1, 1) have the cross product (−1, 0, 0),
  // outward on the x = −0.5 face.
  mesh.triangles = std::vector<Tri>{{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                    {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
  return mesh;
}

/// Exact signed distance to the box [−0.5, 0.5]³.
float cube_distance(const Vector3f& p) {
  const Vector3f q = p.cwiseAbs() - Vector3f::Constant(0.5f);
  // The first term is the distance outside the box and is zero inside; the second is the negative
  // depth to the nearest face and is zero outside. (0.56, 0.56, 0.1) gives q = (0.06, 0.06, −0.4)
  // and about 0.085, while (0.3, 0.05, −0.1) gives −0.2.
  return q.cwiseMax(0.0f).norm() + std::min(q.maxCoeff(), 0.0f);
}

TEST(CookedSdfField, CubeIsNegativeInsidePositiveOutsideWithOutwardGradients) {
  const auto data = builder::build_sdf_octree_data(centred_unit_cube(), std::nullopt);
  ASSERT_TRUE(data.has_value()) << data.error().message();
  const auto field = SdfOctreeField::from_octree(data->octree);
  ASSERT_TRUE(field.has_value()) << field.error().message();
  EXPECT_EQ(field->leaves().size(), data->octree.leaves().size());
  struct Probe {
    Vector3f point;
    Vector3f outward;  // the direction of steepest increase
  };
  const float r = 1.0f / std::sqrt(2.0f);
  // Each inside probe has one clearly nearest face, which keeps its gradient direction
  // unambiguous. The probe at (0.56, 0.56, 0.1) is nearest to an edge instead, so its distance
  // grows along the diagonal (r, r, 0).
  const Probe probes[] = {
      {{0.3f, 0.05f, -0.1f}, {1, 0, 0}},  {{-0.1f, -0.35f, 0.2f}, {0, -1, 0}}, {{0.1f, 0.1f, 0.42f}, {0, 0, 1}},
      {{0.55f, 0.1f, 0.0f}, {1, 0, 0}},   {{0.0f, -0.58f, 0.3f}, {0, -1, 0}},  {{-0.2f, 0.3f, -0.56f}, {0, 0, -1}},
      {{0.56f, 0.56f, 0.1f}, {r, r, 0}},  {{-0.48f, 0.2f, 0.1f}, {-1, 0, 0}},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.point.transpose());
    const float exact = cube_distance(probe.point);
    const auto distance = field->signed_distance(probe.point);
    ASSERT_TRUE(distance.has_value());
    EXPECT_NEAR(*distance, exact, 0.01f);
    // The probe closest to the surface is 0.02 away, twice the tolerance above, so a correct field
    // cannot land on the wrong side.
    EXPECT_EQ(*distance < 0.0f, exact < 0.0f);
    const auto sample = field->sample(probe.point);
    ASSERT_TRUE(sample.has_value());
    EXPECT_EQ(sample->distance, *distance);
    EXPECT_GT(sample->gradient.normalized().dot(probe.outward), 0.98f) << sample->gradient.transpose();
    // A true distance field has slope one. The dot product above normalises the gradient, so only
    // this check sees its length.
    EXPECT_NEAR(sample->gradient.norm(), 1.0f, 0.1f);
  }
  EXPECT_EQ(field->sample({0.7f, 0, 0}).error(), SdfSampleError::OutsideDomain);

  // Ray casts march the cooked field onto the cube's faces.
  const SdfShape shape(*field);
  struct Shot {
    phys_collision::raycast::Ray ray;
    float distance;
    Vector3f normal;
  };
  const Vector3f diagonal = Vector3f(1, 1, 0).normalized();
  // The third ray starts at (−1, −1.2) in x and y. It passes x = −0.5 while y is still −0.7,
  // outside the cube, and meets y = −0.5 at x = −0.3 after 0.7 along each axis, hence 0.7·√2 and
  // the −y normal.
  const Shot shots[] = {
      {{{-2, 0.1f, 0.2f}, {1, 0, 0}}, 1.5f, {-1, 0, 0}},
      {{{0.3f, 3, -0.2f}, {0, -1, 0}}, 2.5f, {0, 1, 0}},
      {{{-1, -1.2f, 0.1f}, diagonal}, 0.7f * std::sqrt(2.0f), {0, -1, 0}},
  };
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.ray.origin.transpose());
    const auto hit = shape.raycast(shot.ray, true, 10);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, shot.distance, 0.01f);
    EXPECT_GT(hit->normal.dot(shot.normal), 0.98f) << hit->normal.transpose();
  }
  // This ray runs parallel to x at y = 0.7, 0.2 beyond the face, so it must miss.
  EXPECT_FALSE(shape.raycast({{-2, 0.7f, 0}, {1, 0, 0}}, true, 10).has_value());
}

}  // namespace
}  // namespace cooked_field_test
}  // namespace tarvensim_sdf_cooking
