// The broad-phase overlays: collider boxes coloured by pairing, link boxes by tree depth,
// bounding volumes and the grid.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/gizmo_app.hpp"
#include "support/sim_models.hpp"
#include "tarvensim_broadphase/impls/model/algorithm_replacement.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_workspace.hpp"

namespace tarvenapp_test {
namespace {

using Eigen::Vector3f;

// Two different greens: full green belongs to deep links in the tree and the 128/255 one to
// unpaired colliders, so a lookup by colour does not mix the two overlays.
constexpr std::array<float, 4> kYellow{1, 1, 0, 1}, kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1};
constexpr std::array<float, 4> kCollidersGreen{0, 128.0f / 255, 0, 1};

/// A cuboid's twelve edges as (centre, half-sizes) of the box they span.
struct Box {
  Vector3f centre, half;
};
// Rebuilds boxes from segments, taking each run of twelve as one cuboid. This holds only if the
// segments passed in come from cuboids alone, drawn one after the other. A remainder of fewer than
// twelve is dropped, and an empty list gives no boxes.
std::vector<Box> boxes(const std::vector<GizmoSegment>& segments) {
  std::vector<Box> out;
  for (std::size_t i = 0; i + 12 <= segments.size(); i += 12) {
    // Both bounds start from a point of the box itself; starting from zero would stretch every box
    // away from the origin until it reached it.
    Vector3f lo = segments[i].start, hi = segments[i].start;
    for (std::size_t k = i; k < i + 12; ++k) {
      lo = lo.cwiseMin(segments[k].start).cwiseMin(segments[k].end);
      hi = hi.cwiseMax(segments[k].start).cwiseMax(segments[k].end);
    }
    // Corners (1, 0, 0) and (3, 2, 2) give the centre (2, 1, 1) and the half-sizes (1, 1, 1).
    out.push_back({(lo + hi) / 2, (hi - lo) / 2});
  }
  return out;
}

/// A box resting on the ground, two balls overlapping in the air and a ball on its own.
constexpr const char* kPairing = R"(<mujoco>
  <option gravity="0 0 0"/>
  <worldbody>
    <geom name="ground" type="plane" size="5 5 0.1"/>
    <body name="box" pos="0 0 0.1"><freejoint/><geom type="box" size="0.1 0.1 0.1"/></body>
    <body name="a" pos="2 0 1"><freejoint/><geom type="sphere" size="0.2"/></body>
    <body name="b" pos="2 0 1.3"><freejoint/><geom type="sphere" size="0.2"/></body>
    <body name="lone" pos="-2 0 1"><freejoint/><geom type="sphere" size="0.1"/></body>
  </worldbody>
</mujoco>)";

TEST(BroadPhaseGizmos, ColliderBoxesAreYellowOnAPlaneRedWhenPairedGreenAlone) {
  GizmoApp g(sim_of(from_mjcf(kPairing)));
  g.gizmo_scene();
  g.settings().draw_collider_aabb = true;
  g.frames(1);
  EXPECT_TRUE(g.segments().empty()) << "the switches were off for the steps so far";
  g.frames(1);
  // Reduces the boxes to their sorted X centres, which tell the bodies apart (0, 2, 2 and −2)
  // whatever order they were drawn in.
  const auto by_x = [](const std::vector<GizmoSegment>& segments) {
    std::vector<float> xs;
    for (const Box& b : boxes(segments)) xs.push_back(b.centre.x());
    std::ranges::sort(xs);
    return xs;
  };
  const auto near = [](const std::vector<float>& xs, const std::vector<float>& expected) {
    // Comparing the sizes first makes a surplus or missing box fail, and keeps the index below
    // within both lists.
    if (xs.size() != expected.size()) return false;
    for (std::size_t i = 0; i < xs.size(); ++i)
      if (std::abs(xs[i] - expected[i]) > 1e-3f) return false;
    return true;
  };
  // The box is in a pair too, yet it has to be yellow and not red: contact with a plane takes
  // precedence over the general colour.
  EXPECT_TRUE(near(by_x(g.segments(kYellow)), {0.0f})) << "the box on the ground";
  EXPECT_TRUE(near(by_x(g.segments(kRed)), {2.0f, 2.0f})) << "the two balls";
  EXPECT_TRUE(near(by_x(g.segments(kCollidersGreen)), {-2.0f})) << "the lone ball";
  const auto& cache = g.app.world().resource<tarvenapp::gizmos::DrawGizmosCache>();
  EXPECT_EQ(cache.plane_paired_colliders.size(), 1u);
  // The plane counts as paired, though it shows up in none of the three colour lists above, as an
  // extra box would break their sizes.
  EXPECT_EQ(cache.paired_colliders.size(), 4u) << "the plane, the box and the two balls";
}

/// Seven links in a chain under a world box, each one hinge further from the world.
constexpr const char* kChain = R"(<mujoco>
  <option gravity="0 0 0"/>
  <worldbody>
    <geom type="box" size="0.1 0.1 0.1" pos="0 0 -1"/>
    <body name="l1" pos="1 0 0"><joint type="hinge" axis="0 0 1"/><geom type="sphere" size="0.05"/>
    <body name="l2" pos="1 0 0"><joint type="hinge" axis="0 0 1"/><geom type="sphere" size="0.05"/>
    <body name="l3" pos="1 0 0"><joint type="hinge" axis="0 0 1"/><geom type="sphere" size="0.05"/>
    <body name="l4" pos="1 0 0"><joint type="hinge" axis="0 0 1"/><geom type="sphere" size="0.05"/>
    <body name="l5" pos="1 0 0"><joint type="hinge" axis="0 0 1"/><geom type="sphere" size="0.05"/>
    <body name="l6" pos="1 0 0"><joint type="hinge" axis="0 0 1"/><geom type="sphere" size="0.05"/>
    <body name="l7" pos="1 0 0"><joint type="hinge" axis="0 0 1"/><geom type="sphere" size="0.05"/>
    </body></body></body></body></body></body></body>
  </worldbody>
</mujoco>)";

TEST(BroadPhaseGizmos, LinkBoxesFadeFromRedAtTheRootToGreenFromDepthFive) {
  GizmoApp g(sim_of(from_mjcf(kChain)));
  g.gizmo_scene();
  g.settings().draw_bvh = true;
  g.frames(2);
  // Link k sits k metres along X; its colour is (1 − t, t, 0) with t = min(k / 5, 1).
  const std::vector<std::pair<int, std::array<float, 4>>> depths{
      {0, {1, 0, 0, 1}}, {1, {0.8f, 0.2f, 0, 1}}, {5, {0, 1, 0, 1}}, {7, {0, 1, 0, 1}}};
  for (const auto& [depth, color] : depths) {
    const auto drawn = boxes(g.segments(color));
    // Each body sits 1 m along X from its parent with its hinge at zero, so the X centre equals
    // the depth. Any match will do, because links from depth 5 on share a colour.
    const bool found = std::ranges::any_of(drawn, [&](const Box& b) { return std::abs(b.centre.x() - depth) < 1e-3f; });
    EXPECT_TRUE(found) << "depth " << depth;
  }
  EXPECT_EQ(boxes(g.segments(kGreen)).size(), 3u) << "depths 5, 6 and 7";
}

TEST(BroadPhaseGizmos, TheRootsBoundingVolumeEnclosesEveryColliderBox) {
  GizmoApp g(sim_of(from_mjcf(kChain)));
  g.gizmo_scene();
  g.settings().draw_bounding_volume = true;
  g.settings().draw_collider_aabb = true;
  g.frames(2);
  const auto volumes = boxes(g.segments(g.settings().bv_color));
  ASSERT_EQ(volumes.size(), 8u) << "the world and seven links";
  // The bounds start inside out, so the first box replaces both. If no collider box were drawn
  // they would keep these values and the comparisons below would fail.
  Vector3f lo = Vector3f::Constant(1e9f), hi = Vector3f::Constant(-1e9f);
  // Going through all three colours gathers every collider box, however the pairing happens to
  // colour it.
  for (const auto& color : {kYellow, kRed, kCollidersGreen})
    for (const Box& b : boxes(g.segments(color))) {
      lo = lo.cwiseMin(b.centre - b.half);
      hi = hi.cwiseMax(b.centre + b.half);
    }
  // The root is found by size, not by position in the buffer: a volume that encloses the others
  // has the largest sum of half-sizes. The size check above guarantees an element to dereference.
  const Box& root = *std::ranges::max_element(volumes, {}, [](const Box& b) { return b.half.sum(); });
  EXPECT_TRUE((root.centre - root.half).isApprox(lo, 1e-5f));
  EXPECT_TRUE((root.centre + root.half).isApprox(hi, 1e-5f));
}

TEST(BroadPhaseGizmos, TheGridIsDrawnInItsPlaneAtZeroAndAnEmptyGridDrawsNothing) {
  // The chain stands still, so the grid drawn from the last frame's step is the one
  // the world holds after this frame's.
  tarvensim_core::model::Model model = from_mjcf(kChain);
  GizmoApp bvh(sim_of(from_mjcf(kChain)));
  bvh.gizmo_scene();
  bvh.settings().draw_bp_grid = true;
  bvh.frames(2);
  EXPECT_TRUE(bvh.segments().empty()) << "the BVH search lays out no grid";

  // Changes the model in place, so it has to run before the model is moved into the simulator.
  ASSERT_TRUE(tarvensim_broadphase::impls::model::replace_broad_phase(
      model, tarvensim_broadphase::broad_phase::AccelerationStructureKind::Grid));
  GizmoApp g(sim_of(std::move(model)));
  g.gizmo_scene();
  g.settings().draw_bp_grid = true;
  g.frames(2);
  const auto& grid =
      g.sim().instances.instances[0].state.get<tarvensim_broadphase::impls::stage::BroadPhaseWorkspace>().grid;
  // With zero cells the count of lines below would say nothing about the layout, so an empty grid
  // ends the test here.
  ASSERT_GT(grid.count_u, 0u);
  ASSERT_GT(grid.count_v, 0u);
  const auto lines = g.segments(kRed);
  // A row of cells needs one line more than it has cells, in each direction: a grid of 3 × 2 cells
  // takes 4 + 3 = 7 lines.
  ASSERT_EQ(lines.size(), grid.count_u + 1 + grid.count_v + 1);
  // n is the axis normal to the grid, and u and v are the other two in ascending order: n = 0
  // gives (1, 2), n = 1 gives (0, 2) and n = 2 gives (0, 1).
  const int n = static_cast<int>(grid.axis), u = n == 0 ? 1 : 0, v = n == 2 ? 1 : 2;
  for (const GizmoSegment& s : lines) {
    EXPECT_EQ(s.start[n], 0.0f);
    EXPECT_EQ(s.end[n], 0.0f);
  }
  // The first line across u runs along v at u0; the last line across v runs along u at v1.
  EXPECT_FLOAT_EQ(lines.front().start[u], grid.origin_u);
  EXPECT_FLOAT_EQ(lines.front().start[v], grid.origin_v);
  EXPECT_FLOAT_EQ(lines.front().end[v], grid.max_v);
  EXPECT_NEAR(lines.back().start[v], grid.max_v, 1e-5f);
  EXPECT_FLOAT_EQ(lines.back().start[u], grid.origin_u);
  EXPECT_FLOAT_EQ(lines.back().end[u], grid.max_u);
  EXPECT_NEAR(lines[grid.count_u].start[u], grid.max_u, 1e-5f);
}

}  // namespace
}  // namespace tarvenapp_test
