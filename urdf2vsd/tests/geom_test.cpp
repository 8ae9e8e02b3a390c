/*
 * Checks how URDF shapes, origins and mesh references become scene geometries. The first test
 * calls `compile_geom` directly with an asset table, the second compiles a whole robot to see
 * order, groups and shared assets, and the last compares `rotation_of` with a product of axis
 * rotations.
 */
#include "urdf2vsd/convert/geom.hpp"

#include <gtest/gtest.h>

#include "urdf_fixture.hpp"

namespace urdf2vsd::convert::geom {
namespace {

namespace vsd = velkora_scene_descriptor;
using vsd::multibody::geom::ShapeType;

// Lengths are halved and radii are not: a box of 1, 2, 3 gives 0.5, 1, 1.5, and a cylinder of
// radius 0.1 and length 0.4 gives 0.1, 0.2. Unused slots are 0, and a mesh leaves all three at 0.
TEST(UrdfGeom, ShapesTakeHalfSizes) {
  const struct {
    urdf::Geometry shape;
    ShapeType type;
    std::array<float, 3> size;
  } cases[] = {
      {urdf::Box{{1, 2, 3}}, ShapeType::Box, {0.5f, 1.0f, 1.5f}},
      {urdf::Cylinder{0.1, 0.4}, ShapeType::Cylinder, {0.1f, 0.2f, 0.0f}},
      {urdf::Capsule{0.1, 0.4}, ShapeType::Capsule, {0.1f, 0.2f, 0.0f}},
      {urdf::Sphere{0.3}, ShapeType::Sphere, {0.3f, 0.0f, 0.0f}},
      {urdf::Mesh{"m.stl", std::nullopt}, ShapeType::Mesh, {0.0f, 0.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    vsd::assets::AssetSpecs assets;
    const auto geometry = compile_geom(urdf::Collision{std::nullopt, {}, c.shape}, assets);
    EXPECT_EQ(geometry.shape, c.type);
    EXPECT_EQ(geometry.size, c.size);
  }
}

// The visual is written first but must come out last, at index 2. Its masks are 0, so it takes no
// part in collisions.
TEST(UrdfGeom, CollisionsBeforeVisualsWithTheirGroupsAndMasks) {
  const auto out = test::compile(test::robot(R"(<link name="a">
      <visual name="look"><origin xyz="0 0 1"/><geometry><mesh filename="m.stl" scale="2 2 2"/></geometry>
        <material name="grey"/></visual>
      <collision name="c0"><geometry><mesh filename="m.stl"/></geometry></collision>
      <collision><geometry><sphere radius="1"/></geometry></collision></link>)"));
  const auto& geoms = out.world.hierarchy.bodies.at(0).link.geoms;
  ASSERT_EQ(geoms.size(), 3u);
  EXPECT_EQ(geoms[0].name, "c0");
  EXPECT_EQ(geoms[0].visual.group, 3);
  EXPECT_EQ(geoms[0].collision_mask.collide_group, 1u);
  EXPECT_EQ(geoms[0].collision_mask.collide_with, 1u);
  EXPECT_FALSE(geoms[0].mesh_scale.has_value());  // no scale given: unset, not (1, 1, 1)
  EXPECT_FALSE(geoms[1].name.has_value());
  EXPECT_EQ(geoms[2].name, "look");
  EXPECT_EQ(geoms[2].visual.group, 2);
  EXPECT_EQ(geoms[2].visual.material, "grey");
  EXPECT_EQ(geoms[2].collision_mask.collide_group, 0u);
  EXPECT_EQ(geoms[2].collision_mask.collide_with, 0u);
  EXPECT_EQ(geoms[2].mesh_scale, Eigen::Vector3f(2, 2, 2));
  EXPECT_EQ(geoms[2].position, Eigen::Vector3f(0, 0, 1));
  // One asset for the file, shared by both geometries.
  ASSERT_EQ(out.world.assets.meshes.size(), 1u);
  const auto& asset = out.world.assets.meshes.at("m.stl");
  EXPECT_EQ(std::get<vsd::mesh::MeshPath>(asset.source).path, "m.stl");
  EXPECT_EQ(asset.collision_cooking, vsd::mesh::MeshCollisionCookPolicy::Default);
  // Scale belongs to the geometry: one user of the file scales by 2 and the other not at all, so
  // the shared asset must stay unscaled.
  EXPECT_FALSE(asset.transform.scale.has_value());
}

// Roll is applied first and yaw last. Three different angles are used so that a swapped order or
// axis changes the matrix.
TEST(UrdfGeom, RpyIsYawPitchRollAboutFixedAxes) {
  const Eigen::Vector3d rpy(0.3, -0.2, 0.7);
  const Eigen::Matrix3f expected = (Eigen::AngleAxisd(rpy.z(), Eigen::Vector3d::UnitZ()) *
                                    Eigen::AngleAxisd(rpy.y(), Eigen::Vector3d::UnitY()) *
                                    Eigen::AngleAxisd(rpy.x(), Eigen::Vector3d::UnitX()))
                                       .toRotationMatrix()
                                       .cast<float>();
  EXPECT_TRUE(rotation_of(rpy).toRotationMatrix().isApprox(expected, 1e-5f));
}

}  // namespace
}  // namespace urdf2vsd::convert::geom
