// The one map of a mesh asset's vertices into geometry space, x = s ⊙ q⁻¹(v − p), and
// its forms: the rigid placement of the scaled mesh, the placement a compiled model
// always has, and the mesh moved and turned in advance.

#include "tarvensim_hl/asset/mesh_placement.hpp"

#include <gtest/gtest.h>

#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "tarven_utils/fault.hpp"

namespace {

using tarvensim_hl::asset::MeshTransform;
using Eigen::Quaternionf;
using Eigen::Vector3f;

// The origin shows the translation alone, since neither a turn nor a scale moves it. The others
// mix signs and unequal components, so a swapped axis or a flipped sign cannot cancel out.
const std::vector<Vector3f> kVertices{{0, 0, 0}, {0.4f, -0.2f, 0.1f}, {-1, 2, 0.5f}, {3, 0, -2}};

// AngleAxisf expects a unit axis, so normalising here lets callers pass any nonzero direction,
// such as (1, −2, 0.5).
Quaternionf about(float angle, const Vector3f& axis) { return Quaternionf(Eigen::AngleAxisf(angle, axis.normalized())); }

TEST(MeshPlacement, OneVertexIsMovedThenTurnedBackThenScaled) {
  const float quarter = std::numbers::pi_v<float> / 2;
  // v = (1, 1, 0.5), p = (0.5, 0, 0): v − p = (0.5, 1, 0.5); q⁻¹ (−90° about Z) gives
  // (1, −0.5, 0.5); s = (3, 2, 1) gives (3, −1, 0.5).
  const MeshTransform transform{Vector3f(0.5f, 0, 0), about(quarter, Vector3f::UnitZ()), std::nullopt};
  const Vector3f x = tarvensim_hl::asset::mesh_to_geom(transform, Vector3f(3, 2, 1), {1, 1, 0.5f});
  EXPECT_TRUE(x.isApprox(Vector3f(3, -1, 0.5f), 1e-6f)) << x.transpose();
  // A rotation given unnormalised turns the same.
  const MeshTransform doubled{transform.position, Quaternionf(2 * transform.rotation->coeffs()), std::nullopt};
  // Doubled coefficients stand for the same rotation, but at norm 2 the conjugate is no longer the
  // inverse, so this holds only if the map allows for the norm.
  EXPECT_TRUE(tarvensim_hl::asset::mesh_to_geom(doubled, Vector3f(3, 2, 1), {1, 1, 0.5f}).isApprox(x, 1e-6f));
}

TEST(MeshPlacement, TheRigidPlacementOfTheScaledMeshIsTheSameMapOrAbsentForAShear) {
  struct Case {
    const char* name;
    MeshTransform transform;
    std::optional<Vector3f> scale;
    // Whether a rotation and a translation can reproduce the map on vertices already scaled by s.
    // With positive factors this needs scaling before the turn to equal scaling after it: no turn,
    // equal factors, or equal factors on the axes the turn mixes, as X and Y in (2, 2, 5) about Z.
    bool rigid;
  };
  const float quarter = std::numbers::pi_v<float> / 2;
  const Vector3f p(0.3f, -0.1f, 0.2f);
  const Case cases[] = {
      {"nothing", {}, std::nullopt, true},
      {"moved", {p, std::nullopt, std::nullopt}, std::nullopt, true},
      {"moved and scaled unevenly", {p, std::nullopt, std::nullopt}, Vector3f(1, 2, 3), true},
      {"turned and moved", {p, about(0.7f, {1, -2, 0.5f}), std::nullopt}, std::nullopt, true},
      {"turned, moved, scaled uniformly", {p, about(0.7f, {1, -2, 0.5f}), std::nullopt}, Vector3f::Constant(2), true},
      {"turned about Z, X and Y alike", {p, about(0.4f, Vector3f::UnitZ()), std::nullopt}, Vector3f(2, 2, 5), true},
      {"a quarter about Z swaps X and Y", {p, about(quarter, Vector3f::UnitZ()), std::nullopt}, Vector3f(2, 3, 1), false},
      {"turned about Z, X and Y unlike", {p, about(0.4f, Vector3f::UnitZ()), std::nullopt}, Vector3f(2, 3, 1), false},
  };
  for (const Case& c : cases) {
    const auto placement = tarvensim_hl::asset::scaled_mesh_placement(c.transform, c.scale);
    // The quarter turn with s = (2, 3, 1) shows why a shear has no placement: (1, 0, 0) turns to
    // (0, −1, 0) and scales to length 3, while scaled first it has length 2, which no rotation can
    // change.
    ASSERT_EQ(placement.has_value(), c.rigid) << c.name;
    if (!placement) continue;
    const Vector3f s = c.scale.value_or(Vector3f::Ones());
    for (const Vector3f& v : kVertices) {
      // Here the vertex is scaled before the turn, whereas mesh_to_geom scales after it.
      const Vector3f placed = placement->rotation * v.cwiseProduct(s) + placement->translation;
      const Vector3f mapped = tarvensim_hl::asset::mesh_to_geom(c.transform, c.scale, v);
      EXPECT_LT((placed - mapped).norm(), 1e-5f) << c.name << ": " << placed.transpose() << " vs " << mapped.transpose();
    }
  }
}

TEST(MeshPlacement, ACompiledModelsPlacementExistsOrFaults) {
  const MeshTransform turned{Vector3f(1, 0, 0), about(0.5f, Vector3f::UnitZ()), std::nullopt};
  const auto placement = tarvensim_hl::asset::compiled_mesh_placement(turned, Vector3f::Constant(2), "box");
  EXPECT_TRUE(placement.rotation.isApprox(turned.rotation->conjugate(), 1e-6f));
  // The translation is where the map sends the mesh origin: (−1, 0, 0) turned by −0.5 rad about Z
  // and doubled, about (−1.76, 0.96, 0).
  EXPECT_TRUE(placement.translation.isApprox(tarvensim_hl::asset::mesh_to_geom(turned, Vector3f::Constant(2), {0, 0, 0})));
  try {
    // Factors 1 and 2 now differ on the axes that the turn about Z mixes. Where
    // scaled_mesh_placement returns nothing, this form throws, and the message names the mesh and
    // its scale.
    tarvensim_hl::asset::compiled_mesh_placement(turned, Vector3f(1, 2, 1), "box");
    ADD_FAILURE() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(std::string(fault.what()), "the rotation of mesh box turns its scale [1.0, 2.0, 1.0] into a shear");
  }
}

TEST(MeshPlacement, AMeshMovedAndTurnedInAdvanceKeepsItsScaleForLater) {
  velkora_scene_descriptor::mesh::MeshData mesh;
  mesh.name = "wedge";
  mesh.vertices = kVertices;
  mesh.normal = std::vector<Vector3f>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, Vector3f(1, 1, 0).normalized()};
  mesh.triangles = std::vector<velkora_scene_descriptor::mesh::binary_mesh_deser::Vec3u>{{0, 1, 2}, {1, 3, 2}};
  // This turn and uneven scale together have no rigid placement. Putting the turn into the
  // vertices first leaves a plain factor per axis.
  const MeshTransform transform{Vector3f(0.3f, -0.1f, 0.2f), about(0.4f, {1, 2, 3}), Vector3f(2, 3, 1)};
  const auto placed = tarvensim_hl::asset::moved_and_turned(mesh, transform);
  const MeshTransform without_scale{transform.position, transform.rotation, std::nullopt};
  ASSERT_EQ(placed.vertices.size(), mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    // Compared exactly, without a tolerance: the stored vertices must be the very floats that
    // mesh_to_geom gives without a scale.
    EXPECT_EQ(placed.vertices[i], tarvensim_hl::asset::mesh_to_geom(without_scale, std::nullopt, mesh.vertices[i]));
    // Then scaling by s lands where the whole map does.
    EXPECT_LT((placed.vertices[i].cwiseProduct(*transform.scale) -
               tarvensim_hl::asset::mesh_to_geom(transform, transform.scale, mesh.vertices[i]))
                  .norm(),
              1e-6f);
    // Normals are directions, so they take the turn but not the translation.
    EXPECT_TRUE(placed.normal->at(i).isApprox(transform.rotation->conjugate() * mesh.normal->at(i), 1e-6f));
  }
  // Triangles refer to vertices by index, so they stay valid only while vertex order and count are
  // kept.
  EXPECT_EQ(placed.triangles, mesh.triangles);
  EXPECT_EQ(placed.name, "wedge");
}

}  // namespace
