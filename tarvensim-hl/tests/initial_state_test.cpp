/*
 * Checks the joint positions a compiled model starts with, and that a fresh state holds the same
 * values. Each table case compiles a small world, computes the positions directly and then reads
 * them back from a newly made state. The rest checks that a turned floating base keeps its
 * orientation.
 */
#include <gtest/gtest.h>

#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "world_fixtures.hpp"

namespace {

using namespace world_fixtures;
using tarvensim_hl::model::compute_init_dof_pos;
using tarvensim_hl::model::make_data;

// The axis is fixed at y, since only the reference value matters to these tests.
Joint with_ref(JointType type, float ref) {
  Joint j = joint(type, {0, 1, 0});
  j.ref_ = ref;
  return j;
}

TEST(InitialState, DofPositionsFromReferencesAndFloatingBases) {
  Link floating_root = link("base", {1, 2, 3}, {}, {unit_box()});
  struct Case {
    const char* label;
    velkora_scene_descriptor::World world;
    std::vector<float> expected;
  };
  // A hinge or slide starts at its reference, and joints on one link keep their order. A ball
  // joint has four positions and starts at the identity 0, 0, 0, 1 whatever its reference. A
  // floating base starts at the pose of its root link.
  const std::vector<Case> cases = {
      {"hinge ref", world_of({body(link("h", {0, 0, 0}, {with_ref(JointType::Revolute, 0.3f)}, {unit_box()}))}), {0.3f}},
      {"ball ignores ref", world_of({body(link("b", {0, 0, 0}, {with_ref(JointType::Ball, 0.7f)}, {unit_box()}))}),
       {0, 0, 0, 1}},
      {"floating base", world_of({body(floating_root, true)}), {1, 2, 3, 0, 0, 0, 1}},
      {"several joints on one link",
       world_of({body(link("m", {0, 0, 0}, {with_ref(JointType::Revolute, 0.1f), with_ref(JointType::Slide, 0.2f)},
                           {unit_box()}))}),
       {0.1f, 0.2f}},
      {"no joints", world_of({body(link("fixed", {0, 0, 0}, {}, {unit_box()}))}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto model = compiled(c.world);
    EXPECT_EQ(compute_init_dof_pos(model), c.expected);
    auto state = make_data(model);
    const auto& dof = tarvensim_core::query::query<const tarvensim_core::data::kinematics::DofKinematics&>(state);
    EXPECT_EQ(dof.dof_pos, c.expected);
  }
}

TEST(InitialState, RotatedFloatingBaseKeepsItsQuaternion) {
  Link root = link("base", {0, 0, 0.5f}, {}, {unit_box()});
  // Eigen's constructor takes w first, but the positions store it last, so 0.9238795 moves to the
  // end. The rotation is 45° about z.
  root.local_rotation = Eigen::Quaternionf(0.9238795f, 0, 0, 0.38268343f);
  const auto dof = compute_init_dof_pos(compiled(world_of({body(root, true)})));
  EXPECT_EQ(dof, (std::vector<float>{0, 0, 0.5f, 0, 0, 0.38268343f, 0.9238795f}));
}

}  // namespace
