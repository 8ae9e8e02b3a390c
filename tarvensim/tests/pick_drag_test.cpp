// Picking a body with a ray and dragging its grabbed point to a target.

#include <gtest/gtest.h>

#include "plugin_worlds.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim/plugins/pickdrag/pick_drag_plugin.hpp"
#include "tarvensim/plugins/pickdrag/pick_drager.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_equality/low/constraint/get_force_params.hpp"
#include "tarvensim_hl/model/initial_state.hpp"

namespace {

using namespace plugin_worlds;
using phys_collision::raycast::Ray;
using tarvensim::plugins::pickdrag::BuildPickDragConstraint;
using tarvensim::plugins::pickdrag::PickDrager;
namespace buffer = tarvensim_core::pipeline::constraints::buffer;

// Searched for as a substring of the captured log, so other log text around it does no harm, but
// target, level and wording must match exactly.
const char* const kNoWorkspace =
    "tarvensim::plugins::pickdrag|warning|pick raycast failed: immediate raycast requires "
    "BroadPhaseModel::report_flags.workspace = true and a completed BroadPhase stage";

/// The compiled world with the broad phase publishing its workspace to worlds.
Model pickable(vsd::World world) {
  // The flag lives in the compiled model's store, so it can only be set after compiling. A step
  // must still run on the state before a pick can use the workspace.
  Model model = compiled(std::move(world));
  model.store_mut().try_get_mut<tarvensim_broadphase::impls::model::BroadPhaseModel>()->report_flags.workspace = true;
  return model;
}

/// Two boxes resting on a plane, without gravity: box0 at (0, 0, 0.15), box1 at
/// (0.3, 0, 0.15), both of half size 0.1.
vsd::World boxes() {
  vsd::World world = boxes_on_plane(2);
  // Without gravity the step that has to come before a pick leaves the boxes in place, and the hit
  // points can be worked out from the start poses.
  world.simulate_option.disable_gravity = true;
  return world;
}

/// The drag's anchor in world coordinates.
Eigen::Vector3f anchor_of(const InstanceState& state, const PickDrager& drag) {
  // The drag must have a link. body_frame gives the body-to-world rotation, so for an unrotated
  // box at (0, 0, 0.15) the local anchor (0, 0, 0.1) becomes (0, 0, 0.25).
  const auto [rotation, origin] = body_frame(state, *drag.link);
  return rotation * drag.local_anchor + origin;
}

/// The drag rows for the world's current state.
struct Rows {
  // Runs the drag's constraint builder alone, without a simulation step. The body transforms in
  // the state must already be current, so callers run a step or forward_kinematic first. Both
  // buffers get one column per velocity coordinate before the builder writes to them.
  Rows(const Model& model, InstanceState& state) {
    equality.reset(model.store().get<tarvensim_core::model::scene::LowPhyScene>().num_dof_vel);
    unilateral.reset(equality.ncols);
    tarvensim_core::pipeline::constraints::plugin::ConstraintBuildContext ctx{
        model, state, pipeline_data, pools, unilateral, equality, kTimestep};
    BuildPickDragConstraint{}.build_constraints(ctx);
  }

  // Also passed to get_force_params when a test works out the expected bias; both sides must use
  // the same step.
  static constexpr float kTimestep = 0.005f;
  tarven_utils::mem::object::ObjectPoolsCell pools;
  tarvensim_core::data::PipelineData pipeline_data;
  buffer::UnilateralBuffer unilateral;
  buffer::EqualityBuffer equality;
};

/// Starts a drag of the named link at the point `local_anchor` of its frame.
PickDrager& drag_link(const Model& model, InstanceState& state, const std::string& link, Eigen::Vector3f local_anchor,
                      Eigen::Vector3f target) {
  // Fills in by hand what a pick would record, so the model needs no published workspace and the
  // anchor can be any point, even one off the surface.
  PickDrager drag;
  drag.link = carrying(model, link);
  drag.local_anchor = local_anchor;
  drag.target = target;
  // The path belongs to one link, so it is rebuilt after the link is set.
  drag.path.rebuild_from(model.store().get<tarvensim_core::model::scene::LowPhyScene>().links, *drag.link, false);
  // The local drag is moved into the state; the reference returned below is to the stored one,
  // which later changes must go through.
  state.insert(std::move(drag));
  return *state.try_get_mut<PickDrager>();
}

TEST(PickDrag, PickWithoutAPublishedWorkspaceLogsAndFindsNothing) {
  // A pick needs both the flag and a completed broad phase. Each round leaves out one of them:
  // first the flag is off but a step has run, then the flag is on but no step has.
  for (const bool flag_on : {false, true}) {
    SCOPED_TRACE(flag_on);
    const Model model = flag_on ? pickable(boxes()) : compiled(boxes());
    InstanceState state = tarvensim_hl::model::make_data(model);
    if (!flag_on) tarvensim::simulator::step(model, state);
    tarven_log_testing::LogCapture log;
    EXPECT_EQ(PickDrager::pick(model, state, Ray{{0, 0, 3}, {0, 0, -1}}), std::nullopt);
    EXPECT_NE(log.text().find(kNoWorkspace), std::string::npos) << log.text();
    // A pick that fails this way leaves no record behind, not even one without a link.
    EXPECT_FALSE(state.contains<PickDrager>());
  }
}

TEST(PickDrag, PickGrabsTheFirstBodyAlongTheRay) {
  // An empty link means that no body is grabbed; record tells whether the state holds a PickDrager
  // afterwards, which can be true even then.
  struct Case {
    const char* name;
    Ray ray;
    std::optional<std::string> link;
    Eigen::Vector3f hit;
    bool record;
  };
  // The top of box0 is at 0.15 + 0.1 = 0.25, and the side of box1 facing the ray at 0.3 + 0.1 =
  // 0.4. A direction of length 2 must not shift the hit. Hitting only the ground leaves a record
  // without a link, while a ray that hits nothing or has no direction leaves none.
  const Case cases[] = {
      {"box0 from above, direction not unit", {{0, 0, 3}, {0, 0, -2}}, "box0", {0, 0, 0.25f}, true},
      {"box1 from the side", {{2, 0.05f, 0.2f}, {-1, 0, 0}}, "box1", {0.4f, 0.05f, 0.2f}, true},
      {"ground only", {{2, 2, 3}, {0, 0, -1}}, std::nullopt, {}, true},
      {"nothing hit", {{0, 0, 3}, {0, 0, 1}}, std::nullopt, {}, false},
      {"zero direction", {{0, 0, 3}, {0, 0, 0}}, std::nullopt, {}, false},
  };
  const Model model = pickable(boxes());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new state, because a record left by an earlier pick would spoil the check
    // on c.record.
    InstanceState state = tarvensim_hl::model::make_data(model);
    tarvensim::simulator::step(model, state);
    const auto hit = PickDrager::pick(model, state, c.ray);
    EXPECT_EQ(state.contains<PickDrager>(), c.record);
    if (!c.link) {
      EXPECT_EQ(hit, std::nullopt);
      if (c.record) {
        EXPECT_EQ(state.get<PickDrager>().link, std::nullopt);
      }
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_LT((*hit - c.hit).norm(), 1e-3f);
    const PickDrager& drag = state.get<PickDrager>();
    EXPECT_EQ(drag.link, std::optional<std::uint64_t>(carrying(model, *c.link)));
    // The target starts exactly at the hit, so a new drag does not pull until the target is moved.
    // The anchor went through the body's frame and back, hence the tolerance on the next check.
    EXPECT_EQ(drag.target, *hit);
    EXPECT_LT((anchor_of(state, drag) - *hit).norm(), 1e-5f);
    ASSERT_FALSE(drag.path.links.empty());
    // The path starts at the grabbed link itself.
    EXPECT_EQ(drag.path.links.front(), *drag.link);
  }
}

TEST(PickDrag, ASecondPickReplacesTheDragAndAMissKeepsIt) {
  const Model model = pickable(boxes());
  InstanceState state = tarvensim_hl::model::make_data(model);
  tarvensim::simulator::step(model, state);
  ASSERT_TRUE(PickDrager::pick(model, state, Ray{{0, 0, 3}, {0, 0, -1}}));
  ASSERT_TRUE(PickDrager::pick(model, state, Ray{{0.3f, 0, 3}, {0, 0, -1}}));
  EXPECT_EQ(state.get<PickDrager>().link, std::optional<std::uint64_t>(carrying(model, "box1")));
  // This ray meets only the ground. On a new state that leaves a record without a link, but here
  // the drag of box1 has to survive it.
  EXPECT_FALSE(PickDrager::pick(model, state, Ray{{2, 2, 3}, {0, 0, -1}}));
  EXPECT_EQ(state.get<PickDrager>().link, std::optional<std::uint64_t>(carrying(model, "box1")));
}

TEST(PickDrag, DragPullsTheGrabbedPointToTheTarget) {
  // A free box floating without gravity, grabbed on its top face and pulled 0.5
  // sideways and 0.3 up; the spring-damper (k 1000, c 100 per unit mass) settles
  // well within two simulated seconds.
  vsd::World world;
  world.simulate_option.timestep = 0.005f;
  world.simulate_option.disable_gravity = true;
  world.hierarchy.bodies = {free_box("box", Eigen::Vector3f(0, 0, 1))};
  const Model model = pickable(std::move(world));
  InstanceState state = tarvensim_hl::model::make_data(model);
  tarvensim::simulator::step(model, state);
  // The ray hits the top face away from its centre, so the pull can also turn the box; the checks
  // therefore follow the anchor, not the body's origin.
  const auto hit = PickDrager::pick(model, state, Ray{{0.02f, 0.03f, 3}, {0, 0, -1}});
  ASSERT_TRUE(hit);
  const Eigen::Vector3f target = *hit + Eigen::Vector3f(0.5f, 0, 0.3f);
  // Moving the target is all it takes to start the pull, since the pick had set it to the hit
  // point.
  state.try_get_mut<PickDrager>()->target = target;
  float early = 0.0f;
  for (int i = 0; i < 400; ++i) {
    tarvensim::simulator::step(model, state);
    // Taken after 21 steps, about 0.1 s, to show that the point is already nearer than the
    // starting distance of about 0.58.
    if (i == 20) early = (anchor_of(state, state.get<PickDrager>()) - target).norm();
  }
  EXPECT_LT(early, (target - *hit).norm());
  EXPECT_LT((anchor_of(state, state.get<PickDrager>()) - target).norm(), 0.01f);
  // Ended drag: no rows.
  state.try_get_mut<PickDrager>()->link.reset();
  // The PickDrager is still in the state; clearing its link alone is enough to stop the rows.
  EXPECT_EQ(Rows(model, state).equality.row_count(), 0u);
}

TEST(PickDrag, SlideJointsAlongTheWorldAxesGiveUnitEntries) {
  vsd::World world;
  world.simulate_option.disable_gravity = true;
  vsd::multibody::body::Body body = free_box("slider", Eigen::Vector3f(0, 0, 1));
  // The free joint has to go, so that the three slides are the body's only joints and each row can
  // have a single entry.
  body.free.reset();
  for (int axis = 0; axis < 3; ++axis) {
    Joint slide;
    slide.type_ = JointType::Slide;
    slide.axis = Eigen::Vector3f::Unit(axis);
    slide.name = "s" + std::to_string(axis);
    body.link.joints.push_back(slide);
  }
  world.hierarchy.bodies = {std::move(body)};
  const Model model = compiled(std::move(world));
  InstanceState state = tarvensim_hl::model::make_data(model);
  // The unrotated body at (0, 0, 1) puts the anchor at (0.1, 0.05, 1). The error is anchor minus
  // target, (-0.1, 0, 0), which fixes the sign expected of the bias.
  drag_link(model, state, "slider", {0.1f, 0.05f, 0}, Eigen::Vector3f(0.2f, 0.05f, 1));
  // Only the transforms are brought up to date; no step runs, so the body has not moved and the
  // error is exact.
  tarvensim::simulator::forward_kinematic(model, state);
  const Rows rows(model, state);
  // There is a row for each world axis, including y and z, where the error is zero.
  ASSERT_EQ(rows.equality.row_count(), 3u);
  const Eigen::Vector3f error(-0.1f, 0, 0);
  for (std::uint64_t r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    ASSERT_EQ(rows.equality.row_columns(r).size(), 1u);
    EXPECT_EQ(rows.equality.row_columns(r)[0], dof_of(model, "s" + std::to_string(r)));
    EXPECT_NEAR(rows.equality.row_values(r)[0], 1.0f, 1e-6f);
    const auto expected = tarvensim_equality::low::constraint::get_force_params(
        state.get<PickDrager>().force_params, error[static_cast<Eigen::Index>(r)], 0.0f, Rows::kTimestep);
    EXPECT_NEAR(rows.equality.params[r].bias, expected.bias, 1e-4f);
    // The rows start from zero impulse.
    EXPECT_EQ(rows.equality.initial_impulses[r], 0.0f);
  }
}

TEST(PickDrag, SmallContributionsGetNoEntry) {
  // A hinge about y; the anchor r out along x moves along z only, with J = −r.
  for (const auto& [reach, rows_expected] : {std::pair{0.05f, 0u}, {0.09f, 0u}, {0.11f, 1u}, {0.5f, 1u}}) {
    SCOPED_TRACE(reach);
    vsd::World world;
    world.simulate_option.disable_gravity = true;
    // One factor gives one arm link, named "a0", on the hinge "j_a0" at the base point.
    world.hierarchy.bodies = {arm("a", Eigen::Vector3f(0, 0, 2), {0.0f})};
    const Model model = compiled(std::move(world));
    InstanceState state = tarvensim_hl::model::make_data(model);
    // The target is 0.5 above the anchor for every reach, so only the size of the entry decides
    // whether a row appears, not the error.
    drag_link(model, state, "a0", {reach, 0, 0}, Eigen::Vector3f(reach, 0, 2.5f));
    tarvensim::simulator::forward_kinematic(model, state);
    const Rows rows(model, state);
    // The cutoff lies between 0.09 and 0.11. A row left without entries is dropped altogether,
    // which is why x and y never count and a short reach gives no rows.
    ASSERT_EQ(rows.equality.row_count(), rows_expected);
    if (rows_expected == 0) continue;
    ASSERT_EQ(rows.equality.row_columns(0).size(), 1u);
    EXPECT_EQ(rows.equality.row_columns(0)[0], dof_of(model, "j_a0"));
    // Turning about +y moves a point on +x towards -z, so a reach of 0.5 gives the entry -0.5.
    EXPECT_NEAR(rows.equality.row_values(0)[0], -reach, 1e-5f);
  }
}

}  // namespace
