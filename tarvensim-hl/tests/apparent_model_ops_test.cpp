/*
 * Checks the operations on the apparent model: the map from colliders back to geometries, the
 * composition of local link poses into world poses, and the handling of mocap bodies at compile
 * time. The first two work on hand-built models, the last on compiled worlds.
 */
#include <numbers>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "tarvensim_core/model/absent_index.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/compute/link_poses.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "world_fixtures.hpp"

namespace {

using namespace world_fixtures;
using tarvensim_hl::model::apparent::ApparentLink;
using tarvensim_hl::model::apparent::ApparentModel;
using tarvensim_hl::model::collider::GeomLowMap;

TEST(SetGeomLowMaps, MapsCollidersBackToGeometries) {
  ApparentModel model;
  // The first map covers colliders 0 and 1, the second covers collider 2.
  const std::vector<GeomLowMap> maps = {{0, 2, 0}, {2, 1, 1}};
  model.set_geom_low_maps(maps, 3);
  EXPECT_EQ(model.collider_to_geom, (std::vector<std::uint64_t>{0, 0, 1}));
  model.set_geom_low_maps(maps, 4);
  // Collider 3 belongs to no map and gets the absent index. The same model is used again, so the
  // earlier result must be replaced.
  EXPECT_EQ(model.collider_to_geom, (std::vector<std::uint64_t>{0, 0, 1, tarvensim_core::model::kAbsentIndex}));
  // With two colliders the valid indices are 0 and 1, so the second map's collider 2 must fault
  // rather than write past the end.
  EXPECT_EQ(fault_message([&] { model.set_geom_low_maps(maps, 2); }),
            "index out of bounds: the len is 2 but the index is 2");
}

ApparentLink placed(std::optional<std::uint64_t> parent, Eigen::Quaternionf q, Eigen::Vector3f p) {
  ApparentLink link;
  link.parent = parent;
  link.local_rotation = q;
  link.local_translation = p;
  return link;
}

TEST(ComputeLinkPoses, ComposesLocalPosesDownTheTree) {
  ApparentModel chain;
  // Each link sits 1 above its parent, so the heights add up to 1, 2 and 3.
  chain.links = {placed(std::nullopt, Eigen::Quaternionf::Identity(), {0, 0, 1}),
                 placed(0, Eigen::Quaternionf::Identity(), {0, 0, 1}), placed(1, Eigen::Quaternionf::Identity(), {0, 0, 1})};
  const auto poses = tarvensim_hl::compute::compute_link_poses(chain);
  ASSERT_EQ(poses.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(poses[i].position, Eigen::Vector3f(0, 0, i + 1.0f));

  const Eigen::Quaternionf quarter(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitZ()));
  ApparentModel turned;
  // The root's 90° turn about z carries the child's offset (1, 0, 0) to (0, 1, 0), and the two
  // turns add up to 180°.
  turned.links = {placed(std::nullopt, quarter, {0, 0, 0}), placed(0, quarter, {1, 0, 0})};
  const auto turned_poses = tarvensim_hl::compute::compute_link_poses(turned);
  EXPECT_TRUE(turned_poses[1].position.isApprox(Eigen::Vector3f(0, 1, 0), 1e-6f));
  // Quaternions are compared by coefficients, so this also fixes the sign: −q is the same rotation
  // but would not match.
  EXPECT_TRUE(turned_poses[1].rotation.isApprox(
      Eigen::Quaternionf(Eigen::AngleAxisf(std::numbers::pi_v<float>, Eigen::Vector3f::UnitZ())), 1e-6f));

  EXPECT_TRUE(tarvensim_hl::compute::compute_link_poses(ApparentModel{}).empty());
  ApparentModel backwards;
  // Link 0 names link 1 as its parent. Poses are composed in list order, so a parent has to stand
  // before its children.
  backwards.links = {placed(1, Eigen::Quaternionf::Identity(), {0, 0, 0}), placed(std::nullopt, Eigen::Quaternionf::Identity(), {0, 0, 0})};
  EXPECT_EQ(fault_message([&] { tarvensim_hl::compute::compute_link_poses(backwards); }),
            "parent link 1 does not precede link 0");
}

TEST(ApparentModel, FreeMocapBodyIsAFloatingBaseAndMocapJointTypeBodiesAreRefused) {
  const auto model = compiled(world_of({body(link("both", {0, 0, 1}, {}, {unit_box()}), true, true)}));
  const auto& apparent = model.store().get<ApparentModel>();
  EXPECT_EQ(apparent.bodies[0].kind, tarvensim_hl::model::apparent::BodyKind::FloatingBase);
  // Being a floating base rules out a mocap entry: the low scene must have none for this body.
  EXPECT_EQ(model.store().get<tarvensim_core::model::scene::LowPhyScene>().mocaps.size(), 0u);

  // Here the root link has a revolute joint, and the compile must fail with a message naming the
  // body.
  EXPECT_EQ(compile_failure(world_of({body(link("arm", {0, 0, 0}, {joint(JointType::Revolute)}, {unit_box()}), false, true)})),
            "Mocap body \"arm\" must not have joints on its root link");
}

}  // namespace
