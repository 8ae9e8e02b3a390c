#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion_planner/collision_checker/collision_query_plan.hpp"
#include "motion_planner/state_space/joint_space.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/model/model_uid.hpp"
#include "tarvensim_ik_testing/arm7_world.hpp"

namespace {

using motion_planner::collision_checker::CollisionQueryPlan;
using motion_planner::collision_checker::CollisionState;
using motion_planner::state_space::DofBounds;
using motion_planner::state_space::JointSpace;
using motion_planner::state_space::kPi;
using motion_planner::state_space::PlanningRng;
using tarvensim_core::data::kinematics::GlobalTransforms;

/// The scene of planning_joints.xml, one world of it, and chains built by hand over
/// named links (the chain builder takes one-DOF joints only).
struct JointKinds {
  JointKinds()
      : model(tarvensim_ik_testing::load_testdata_mjcf("planning_joints.xml")),
        state(tarvensim_hl::model::make_data(model)),
        viewer(model) {}

  tarvensim_hl::model::chain::LinkChain chain(const std::vector<std::string>& names) const {
    const auto& apparent = viewer.apparent();
    const auto& scene = viewer.scene();
    tarvensim_hl::model::chain::LinkChain out;
    out.model_uid = model.store().get<tarvensim_core::model::ModelUid>().value;
    for (const std::string& name : names) {
      const std::uint64_t link = apparent.link_names.at(name);
      out.links.push_back(link);
      const auto& map = apparent.low_link_maps.at(link);
      for (std::uint64_t low = map.first; low < map.first + map.count; ++low) {
        out.low_links.push_back(low);
        const auto& joint = scene.joints.joints.at(scene.links.at(low).joint);
        for (std::uint64_t k = 0; k < joint.pos_count(); ++k) out.dof_pos_indices.push_back(joint.dof_pos_start + k);
      }
    }
    return out;
  }

  tarvensim_core::model::Model model;
  tarvensim_core::data::InstanceState state;
  tarvensim_hl::model::SceneTreeViewer viewer;
};

TEST(JointKinds, SpaceCoordinatesPerKind) {
  const JointKinds w;
  const DofBounds wide{-kPi, kPi, false};
  const std::vector<DofBounds> arm{{-0.4f, 0.4f, false}, wide, wide, wide, wide, wide};
  EXPECT_EQ(JointSpace::from_chain(w.viewer.scene(), w.chain({"carriage", "wrist", "tip"})).dofs(), arm);
  EXPECT_EQ(JointSpace::from_chain(w.viewer.scene(), w.chain({"puck"})).dofs(), std::vector<DofBounds>(7, wide));
}

/// The checker's own kinematics of the chain's links equals the engine's, for random
/// positions of every joint kind.
TEST(JointKinds, CheckerFramesMatchTheEngine) {
  JointKinds w;
  for (const std::vector<std::string>& names : {std::vector<std::string>{"carriage", "wrist", "tip"},
                                                std::vector<std::string>{"puck"}}) {
    const auto chain = w.chain(names);
    const tarvensim_hl::model::chain::LinkChainRef ref{w.viewer, chain};
    const auto snapshot = motion_planner::scene_snapshot::PlanningSceneSnapshot::from_data(w.model, w.state);
    const auto context = motion_planner::context::PlanContext::create(ref, snapshot).value();
    const CollisionQueryPlan plan(w.model, chain);
    CollisionState state(context);
    EXPECT_EQ(plan.affected_links(), chain.low_links);
    PlanningRng rng = PlanningRng::seed_from(3);
    for (int i = 0; i < 20; ++i) {
      std::vector<float> q(chain.dof_pos_indices.size());
      for (float& v : q) v = rng.range_float_inclusive(-1.0f, 1.0f);
      // A ball joint's four values are a quaternion: made a unit one for the world.
      for (std::uint64_t k = 0; k < chain.low_links.size(); ++k) {
        const auto& joint = w.viewer.scene().joints.joints.at(w.viewer.scene().links.at(chain.low_links[k]).joint);
        if (joint.kind != tarvensim_core::model::joint::LowJointKind::Spherical) continue;
        auto first = std::find(chain.dof_pos_indices.begin(), chain.dof_pos_indices.end(), joint.dof_pos_start);
        Eigen::Map<Eigen::Vector4f> quaternion(q.data() + (first - chain.dof_pos_indices.begin()));
        quaternion.normalize();
      }
      ASSERT_TRUE(plan.update_transforms(context, state, q).has_value());
      std::vector<float> full = snapshot.dof_positions;
      for (std::size_t k = 0; k < q.size(); ++k) full[chain.dof_pos_indices[k]] = q[k];
      ASSERT_TRUE(w.state.set_dof_pos(w.model, full).has_value());
      tarvensim::simulator::forward_kinematic(w.model, w.state);
      const auto& engine = w.state.get<GlobalTransforms>().transforms;
      for (const std::uint64_t link : plan.affected_links()) {
        EXPECT_TRUE(state.working.transforms[link].translation.isApprox(engine[link].translation, 1e-5f));
        EXPECT_TRUE(state.working.transforms[link].rotation.isApprox(engine[link].rotation, 1e-5f));
      }
    }
  }
}

}  // namespace
