#include <limits>
#include <numbers>
#include <vector>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "tarven_utils/asset.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/solve_report.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"

namespace {

using tarvensim_core::algorithm::impulse_method::IslandSolveReport;
using tarvensim_core::data::kinematics::GlobalTransforms;
using tarvensim_core::model::Model;
using tarvensim_core::model::collider::Collider;
using tarvensim_core::model::collider::Shape;
using tarvensim_core::model::scene::LowPhyScene;

Collider collider(Shape::Variant shape) {
  Collider c;
  c.shape.value = shape;
  return c;
}

// Link 1 carries a sphere of radius 0.5 and sits at (1, 0, 0); link 2 carries a
// box of half extents (1, 0.2, 0.3) and an infinite plane, turned 90° about z and
// placed at (0, 5, 0).
TEST(IslandSolveReportTest, BoxHoldsTheBoundedCollidersOfTheIslandLinks) {
  LowPhyScene scene;
  scene.links.resize(3);
  scene.colliders = {collider(Shape::Sphere{0.5f}), collider(Shape::Cuboid{{1.0f, 0.2f, 0.3f}}),
                     collider(Shape::InfinitePlane{})};
  scene.links[1].colliders = {0};
  scene.links[2].colliders = {1, 2};
  Model model;
  model.add_module(std::move(scene));
  model.add_module(tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>(
      std::vector<tarvensim_core::model::hfield::HField>{}));

  GlobalTransforms transforms;
  transforms.resize(3);
  transforms.transforms[1].translation = {1.0f, 0.0f, 0.0f};
  // World-to-body rotation of a body turned +90° about z.
  transforms.transforms[2].rotation =
      Eigen::AngleAxisf(std::numbers::pi_v<float> / 2.0f, Eigen::Vector3f::UnitZ()).toRotationMatrix().transpose();
  transforms.transforms[2].translation = {0.0f, 5.0f, 0.0f};

  IslandSolveReport island;
  island.link_ranges = {{1, 3}};
  const auto box = island.compute_aabb(model, transforms);
  EXPECT_TRUE(box.min.isApprox(Eigen::Vector3f(-0.2f, -0.5f, -0.5f), 1e-6f)) << box.min.transpose();
  EXPECT_TRUE(box.max.isApprox(Eigen::Vector3f(1.5f, 6.0f, 0.5f), 1e-6f)) << box.max.transpose();

  // Only the plane: the box keeps its start values.
  island.link_ranges = {{0, 1}};
  const float big = std::numeric_limits<float>::max();
  const auto empty = island.compute_aabb(model, transforms);
  EXPECT_EQ(empty.min, Eigen::Vector3f::Constant(big));
  EXPECT_EQ(empty.max, Eigen::Vector3f::Constant(-big));

  EXPECT_TRUE(fault_message([&] { island.compute_aabb(Model{}, transforms); }).starts_with("Data not found: "));
}

}  // namespace
