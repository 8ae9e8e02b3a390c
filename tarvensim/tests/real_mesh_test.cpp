// Link meshes of a public humanoid (testdata/meshes/real): thousands of small
// triangles, nearly coplanar facets and slivers. Each is cooked into one hull whose
// faces close, and free bodies carrying them, with boxes dropped on top, come to rest
// on the floor without sinking into it or into each other.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "phys_collision/shapes/convex_hull.hpp"
#include "phys_collision_testing/hull_checks.hpp"
#include "tarvensim/loader/scene_loader.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_collision/low/model/complex_low_collision_shapes.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace {

using Eigen::Vector3f;
using phys_collision::shapes::convex_hull::ConvexHull;
using tarvensim_core::model::Model;
using tarvensim_hl::model::Pose;

constexpr std::array<const char*, 3> kMeshes{"head", "knee", "pelvis"};
constexpr float kBoxHalf = 0.025f;

std::expected<Model, tarvensim::loader::LoadError> real_meshes_model() {
  const char* root = std::getenv("TARVEN_TESTDATA");
  const std::filesystem::path file = std::filesystem::path(root ? root : "../testdata") / "mjcf" / "real_meshes.xml";
  return tarvensim::loader::SceneLoaderFromFile{file}.try_load();
}

/// The run-time hull of mesh body k (the compile cooks the meshes in asset order).
const ConvexHull& hull(const Model& model, std::size_t k) {
  const auto& shapes = model.store().get<tarvensim_collision::low::model::ComplexLowCollisionShapes>();
  return *shapes.shape_sets.find_set<ConvexHull>()->get(shapes.convex_hull_ids.at(k));
}

/// How far `point` (in the hull's frame) lies in front of the hull's nearest-passing
/// face plane: max over faces of n·p − offset; negative inside, the depth below the
/// surface at most.
float outside_distance(const ConvexHull& hull, const Vector3f& point) {
  float distance = -std::numeric_limits<float>::infinity();
  for (std::uint32_t f = 0; f < hull.face_count(); ++f) {
    const auto& planes = hull.bounding_planes()[f / 4];
    const std::size_t lane = f % 4;
    const Vector3f normal(planes.normal_x[lane], planes.normal_y[lane], planes.normal_z[lane]);
    distance = std::max(distance, normal.dot(point) - planes.offset[lane]);
  }
  return distance;
}

TEST(RealMeshes, EachMeshBecomesAClosedHull) {
  const auto loaded = real_meshes_model();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
  const Model& model = *loaded;
  const auto& shapes = model.store().get<tarvensim_collision::low::model::ComplexLowCollisionShapes>();
  ASSERT_EQ(shapes.convex_hull_ids.size(), kMeshes.size());
  for (std::size_t k = 0; k < kMeshes.size(); ++k) {
    SCOPED_TRACE(kMeshes[k]);
    const auto facts = phys_collision_testing::hull_facts(hull(model, k));
    EXPECT_GT(hull(model, k).face_count(), 1000u);
    EXPECT_TRUE(facts.edges_pair_up);
    EXPECT_EQ(facts.euler, 2);
    EXPECT_LE(facts.plane_excess, 1e-5f * facts.diagonal);
  }
}

// The knee and the pelvis lie on their sides, the head stands; a box of side 5 cm is
// dropped onto each. After 4 s all six bodies have stopped where they are (less than
// 1 mm of travel in the last second), every mesh touches the floor with its lowest
// hull vertex at most 2 mm below it, and every box rests on its mesh, well above the
// floor, touching the hull and nowhere more than 2 mm inside it.
TEST(RealMeshes, MeshesAndBoxesDroppedOnThemComeToRest) {
  const auto loaded = real_meshes_model();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
  const Model& model = *loaded;
  auto state = tarvensim_hl::model::make_data(model);
  const tarvensim_hl::model::SceneTreeViewer viewer(model);
  auto pose = [&](const std::string& name) { return viewer.get_link_by_name(name).get_pose(state); };

  constexpr int kStepsPerSecond = 500;  // time step 0.002 s
  for (int i = 0; i < 4 * kStepsPerSecond; ++i) tarvensim::simulator::step(model, state);
  std::array<Vector3f, 6> before;
  for (std::size_t k = 0; k < kMeshes.size(); ++k) {
    before[2 * k] = pose(kMeshes[k]).position;
    before[2 * k + 1] = pose(std::string(kMeshes[k]) + "_box").position;
  }
  for (int i = 0; i < kStepsPerSecond; ++i) tarvensim::simulator::step(model, state);

  for (std::size_t k = 0; k < kMeshes.size(); ++k) {
    SCOPED_TRACE(kMeshes[k]);
    const std::string box_name = std::string(kMeshes[k]) + "_box";
    const Pose mesh = pose(kMeshes[k]);
    const Pose box = pose(box_name);
    EXPECT_LT((mesh.position - before[2 * k]).norm(), 1e-3f);
    EXPECT_LT((box.position - before[2 * k + 1]).norm(), 1e-3f);

    const ConvexHull& shape = hull(model, k);
    float lowest = std::numeric_limits<float>::infinity();
    for (std::uint32_t v = 0; v < shape.point_count(); ++v) lowest = std::min(lowest, mesh.apply(shape.vertex(v)).z());
    EXPECT_GT(lowest, -2e-3f);
    EXPECT_LT(lowest, 1e-3f);

    // The box's surface sampled on a 5 × 5 grid per side.
    float deepest = std::numeric_limits<float>::infinity();
    float nearest = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
      for (const float side : {-kBoxHalf, kBoxHalf}) {
        for (int i = 0; i < 25; ++i) {
          Vector3f local;
          local[axis] = side;
          local[(axis + 1) % 3] = kBoxHalf * (static_cast<float>(i % 5) / 2.0f - 1.0f);
          local[(axis + 2) % 3] = kBoxHalf * (static_cast<float>(i / 5) / 2.0f - 1.0f);
          const float outside = outside_distance(shape, mesh.inverse().apply(box.apply(local)));
          deepest = std::min(deepest, outside);
          nearest = std::min(nearest, std::abs(outside));
        }
      }
    }
    EXPECT_GT(deepest, -2e-3f) << "the box sank into the hull";
    EXPECT_LT(nearest, 2e-3f) << "the box does not touch the hull";
    EXPECT_GT(box.position.z(), kBoxHalf + 0.05f) << "the box fell to the floor";
  }
}

}  // namespace
