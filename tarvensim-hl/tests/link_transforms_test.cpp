/*
 * Checks the placement of user links computed straight from DOF positions, and the search for the
 * link that groups colliders for self-collision. Placements are compared with those of a full
 * world state and with values worked out by hand, for links that are welded, hinged, merged or
 * driven as mocap. The search starts from a collider index, so the tests go from link name to
 * geometry to collider before calling it.
 */
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "k2_fixtures.hpp"
#include "tarvensim_hl/algorhtim/link_transforms.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "tarvensim_hl/model/self_collision_root.hpp"
#include "tarvensim_hl/model/transform_ops.hpp"

namespace link_transforms_test {

namespace {

using namespace k2_fixtures;
using tarvensim_hl::algorhtim::compute_link_transforms;
using tarvensim_hl::model::SceneTreeViewer;
using tarvensim_hl::model::apparent::ApparentModel;
using tarvensim_hl::model::apparent::self_collision_root;
using tarven_utils::mem::object::ObjectPoolsCell;

/// arm: root (fixed) ─ spin (hinge z) ─ left, right (both fixed to spin at different offsets)
/// target: a mocap body at (3, 0, 0).
Model scene() {
  // Left and right have no joints, so they share the low-level link of spin and can be told apart
  // only by their stored offsets.
  Link spin = link("spin", {0, 0, 1}, {named(JointType::Revolute, {0, 0, 1}, "j_spin")}, {ball()},
                   {link("left", {0, 1, 0}, {}, {ball()}), link("right", {0, -1, 0}, {}, {ball()})});
  return compiled(world_of({body(link("root", {0, 0, 0}, {}, {ball()}, {spin})),
                            body(link("target", {3, 0, 0}, {}, {ball()}), false, true)}));
}

TEST(LinkTransforms, EveryUserLinkFromDofPositions) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  // Declared before the result that is made with it, so it is destroyed after that result.
  ObjectPoolsCell pools;
  const float quarter = std::numbers::pi_v<float> / 2;
  // The vector must cover the whole low-level scene, not just the joint being set; all other
  // positions stay at zero.
  std::vector<float> dof_pos(model.store().get<tarvensim_core::model::scene::LowPhyScene>().num_dof_pos, 0.0f);
  dof_pos.at(dof_of(model, "j_spin").first) = quarter;
  const auto transforms = compute_link_transforms(model, dof_pos, pools);
  ASSERT_EQ(transforms->size(), 5u);

  // The same placements a world state reports after forward kinematics.
  const InstanceState state = state_with(model, {{"j_spin", quarter}});
  for (const char* name : {"root", "spin", "left", "right", "target"}) {
    const auto view = viewer.get_link_by_name(name);
    const auto& placed = transforms->at(view.index);
    const auto pose = view.get_pose(state);
    EXPECT_LT(distance(placed.translation, pose.position), 1e-6f) << name;
    // The computed rotation is the transpose of the pose's rotation matrix. Without transposing it
    // back, spin would compare as −90° against +90°.
    EXPECT_TRUE(placed.rotation.transpose().isApprox(pose.rotation.toRotationMatrix(), 1e-6f)) << name;
  }
  // Two links merged into the same low-level link at different offsets; spin turned 90°.
  const auto& apparent = model.store().get<ApparentModel>();
  // A quarter turn about z takes left's offset (0, 1, 0) to (−1, 0, 0), and spin's height adds 1
  // on z. Right lands on the opposite side.
  EXPECT_LT(distance(transforms->at(apparent.link_names.at("left")).translation, Eigen::Vector3f(-1, 0, 1)), 1e-6f);
  EXPECT_LT(distance(transforms->at(apparent.link_names.at("right")).translation, Eigen::Vector3f(1, 0, 1)), 1e-6f);
  // The mocap link at its compiled pose.
  EXPECT_EQ(transforms->at(apparent.link_names.at("target")).translation, Eigen::Vector3f(3, 0, 0));
}

TEST(LinkTransforms, AModelWithoutLinksGivesNone) {
  const Model model = compiled(world_of({}, {ball()}));
  ObjectPoolsCell pools;
  EXPECT_TRUE(compute_link_transforms(model, {}, pools)->empty());
  // A compiled model without links gives an empty result, but a model that was never given a
  // low-level scene raises a fault.
  EXPECT_EQ(fault_message([&] { compute_link_transforms(tarvensim_core::model::Model::default_model(), {}, pools); }),
            "Data not found: \"tarvensim_core::model::scene::LowPhyScene\"");
}

TEST(SelfCollisionRoot, NearestFlaggedLinkToTheRoot) {
  // root ─ a (flag?) ─ b (flag?) ─ c; each link has one collider.
  struct Case {
    const char* name;
    bool root, a, b;
    std::optional<const char*> expected_for_c;
  };
  // The flagged link closest to the root wins, not the one closest to c: with a and b both flagged
  // the answer is a. An unflagged link in between does not stop the search, as the third case
  // shows.
  const Case cases[] = {
      {"only b", false, false, true, "b"},
      {"a and b", false, true, true, "a"},
      {"ancestor a, b unflagged", false, true, false, "a"},
      {"root flagged", true, false, false, "root"},
      {"none", false, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    Link lc = link("c", {0, 0, 1}, {named(JointType::Revolute, {1, 0, 0}, "jc")}, {ball()});
    Link lb = link("b", {0, 0, 1}, {named(JointType::Revolute, {1, 0, 0}, "jb")}, {ball()}, {lc});
    Link la = link("a", {0, 0, 1}, {named(JointType::Revolute, {1, 0, 0}, "ja")}, {ball()}, {lb});
    Link root = link("root", {0, 0, 0}, {}, {ball()}, {la});
    // The flags are set through root.children because each parent holds copies of its children;
    // changing la or lb here would leave the tree as it was.
    root.disable_self_collision = c.root;
    root.children[0].disable_self_collision = c.a;
    root.children[0].children[0].disable_self_collision = c.b;
    // The extra ball belongs to the world and takes geometry index 0, since world geometry is
    // numbered before that of the bodies.
    const Model model = compiled(world_of({body(root)}, {ball()}));
    const auto& apparent = model.store().get<ApparentModel>();
    const SceneTreeViewer viewer(model);
    // The search takes a collider index, so c's only geometry is looked up first to find the
    // collider made from it.
    const auto& c_geom = viewer.geom(apparent.links.at(apparent.link_names.at("c")).geoms.at(0));
    // Names become link indices, which differ from model to model, and the case without any flag
    // stays empty.
    const std::optional<std::uint64_t> expected =
        c.expected_for_c ? std::optional(apparent.link_names.at(*c.expected_for_c)) : std::nullopt;
    EXPECT_EQ(self_collision_root(apparent, c_geom.first_collider), expected) << c.name;
    // The world-level geometry has none.
    EXPECT_EQ(self_collision_root(apparent, viewer.geom(0).first_collider), std::nullopt) << c.name;
  }
}

}  // namespace

}  // namespace link_transforms_test
