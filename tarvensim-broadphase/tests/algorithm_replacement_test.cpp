// Replacing the broad-phase algorithm of a compiled model, and stepping on with it.

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_broadphase/broad_phase/grid_broad_phase.hpp"
#include "tarvensim_broadphase/impls/builder/broadphase_model_builder.hpp"
#include "tarvensim_broadphase/impls/model/algorithm_replacement.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_pairs.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_workspace.hpp"
#include "tarvensim_collision/builder/contact_model_builder.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_core/pipeline/step_graph.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "tarvensim_hl/vsd2model/compile_world.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace {

namespace vsd = velkora_scene_descriptor;
using namespace tarvensim_broadphase;
using broad_phase::AccelerationStructureKind;
using impls::model::BroadPhaseAlgorithm;
using impls::model::BroadPhaseModel;
using vsd::multibody::geom::ShapeType;

// Half the edge of each box: a centre at height kHalf rests on the floor at 0, one at 3 * kHalf on
// the box below it.
constexpr float kHalf = 0.1f;

vsd::multibody::geom::Geometry geom(ShapeType shape, std::array<float, 3> size) {
  vsd::multibody::geom::Geometry g;
  g.shape = shape;
  g.size = size;
  return g;
}

// The name given here is the one by which the ignored link pairs and the tree viewer later find
// the body.
vsd::multibody::body::Body free_box(std::string name, Eigen::Vector3f at) {
  vsd::multibody::body::Body b;
  b.link.name = std::move(name);
  b.link.local_translation = at;
  b.link.geoms = {geom(ShapeType::Box, {kHalf, kHalf, kHalf})};
  b.free = vsd::multibody::joint::FreeJoint{};
  return b;
}

/// A floor, a stack of two boxes and a lone box, all resting.
vsd::World resting_boxes() {
  vsd::World w;
  w.hierarchy.geoms = {geom(ShapeType::Plane, {10, 10, 0.1f})};
  // The faces touch without overlapping: the bottom box spans heights 0 to 0.2 and the top one 0.2
  // to 0.4. The lone box spans 0.9 to 1.1 along x, clear of the stack's −0.1 to 0.1, so it meets
  // the floor alone.
  w.hierarchy.bodies = {free_box("bottom", {0, 0, kHalf}), free_box("top", {0, 0, 3 * kHalf}),
                        free_box("lone", {1, 0, kHalf})};
  // The step counts in the tests rest on this: 200 steps are 1 s, 400 are 2 s.
  w.simulate_option.timestep = 0.005f;
  return w;
}

// Without contacts the model gets the broad phase alone, enough for tests that inspect the
// algorithm and never step. A failed compilation is thrown, so a test never goes on with an empty
// result.
tarvensim_core::model::Model compiled(const vsd::World& w, bool contacts) {
  tarvensim_hl::vsd2model::PluginSet steps;
  steps.add_plugin(impls::builder::BroadphaseModelBuilder{});
  if (contacts) steps.add_plugin(tarvensim_collision::builder::ContactModelBuilder{});
  auto model = tarvensim_hl::vsd2model::compile_world(w, std::move(steps));
  if (!model) throw std::runtime_error(model.error().message());
  return std::move(*model);
}

// The reference points into the object the store holds now. A replacement may destroy that object,
// so call this again after each one.
const broad_phase::ExecuteBroadPhase& algorithm_of(const tarvensim_core::model::Model& m) {
  return *m.store().get<BroadPhaseAlgorithm>().algorithm();
}

TEST(BroadPhaseReplacement, NamesStandForTheirAlgorithmsAndAnythingElseForTheBvh) {
  // The match is case-sensitive: "grid" and the empty name both fall back to the BVH.
  const std::pair<const char*, AccelerationStructureKind> cases[] = {
      {"Bvh", AccelerationStructureKind::Bvh},   {"Grid", AccelerationStructureKind::Grid},
      {"BruteForce", AccelerationStructureKind::BruteForce}, {"grid", AccelerationStructureKind::Bvh},
      {"", AccelerationStructureKind::Bvh}};
  for (const auto& [name, kind] : cases) EXPECT_EQ(impls::model::broad_phase_kind_of_name(name), kind) << name;
}

TEST(BroadPhaseReplacement, InstallsTheFullFilterSetEvenWithoutGroupsOrIgnores) {
  auto model = compiled(resting_boxes(), false);
  // With no groups and no ignored pairs, compilation installs the mask filter alone. A replacement
  // does not trim the set this way, so returning to the BVH below gives full_bvh and not this
  // text.
  const std::string plain_bvh =
      "BvhBroadPhase { filter: BvhFilterSet { traversal_filter: AllPairs, pair_filter: (CollisionMaskPairFilter,) } }";
  EXPECT_EQ(algorithm_of(model).debug(), plain_bvh);

  // Four colliders (the floor and three boxes), none in a group, on the world link and
  // the links of the three free bodies (each below a link of its own without colliders).
  const std::string full =
      "(DisableSelfCollisionPairFilter { collider_ignore_groups: [None, None, None, None] }, CollisionMaskPairFilter, "
      "CollisionIgnorePairFilter { collision_ignores: {} })";
  // One entry a node: the world link, then for each box its collider-less parent link and its own
  // link. Ungrouped marks a node with colliders but no group, Empty one without colliders. In the
  // subtree list no entry is Empty, since each parent link has a box below it.
  const std::string own = "[Ungrouped, Empty, Ungrouped, Empty, Ungrouped, Empty, Ungrouped]";
  const std::string subtree = "[Ungrouped, Ungrouped, Ungrouped, Ungrouped, Ungrouped, Ungrouped, Ungrouped]";
  struct Step {
    AccelerationStructureKind kind;
    bool replaced;
    std::string text;
  };
  const std::string full_bvh =
      "BvhBroadPhase { filter: BvhFilterSet { traversal_filter: (BvhDisableSelfCollisionFilter { "
      "collider_ignore_groups: [None, None, None, None], node_self_summaries: " + own +
      ", node_subtree_summaries: " + subtree + " },), pair_filter: " + full + " } }";
  // Asking for the kind already installed must change nothing, so Grid and Bvh are each requested
  // twice, with true and then false expected.
  const Step steps[] = {
      {AccelerationStructureKind::Grid, true, "GridBroadPhase { filter: " + full + " }"},
      {AccelerationStructureKind::Grid, false, "GridBroadPhase { filter: " + full + " }"},
      {AccelerationStructureKind::Bvh, true, full_bvh},
      {AccelerationStructureKind::Bvh, false, full_bvh},
      {AccelerationStructureKind::BruteForce, true, "BruteForceBroadPhase { filter: " + full + " }"},
  };
  for (const Step& s : steps) {
    // Kept for its address only: it is compared after the replacement and never dereferenced.
    const auto* before = model.store().get<BroadPhaseAlgorithm>().algorithm().get();
    EXPECT_EQ(impls::model::replace_broad_phase(model, s.kind), s.replaced);
    const auto& now = algorithm_of(model);
    // A refused replacement must leave the very same object in place, not an equal copy.
    EXPECT_EQ(&now == before, !s.replaced);
    EXPECT_EQ(now.acceleration_structure_kind(), s.kind);
    EXPECT_EQ(now.debug(), s.text);
  }
}

TEST(BroadPhaseReplacement, TheNewAlgorithmSeesTheModelsIgnoredPairs) {
  vsd::World w = resting_boxes();
  // Each of the two links carries one collider, so this one link pair becomes one collider pair in
  // the model.
  w.collision_ignores.link_pairs.push_back({"bottom", "top"});
  auto model = compiled(w, false);
  ASSERT_TRUE(impls::model::replace_broad_phase(model, AccelerationStructureKind::Grid));
  // The cast reaches the concrete type, whose filter tuple is public, so the test reads the
  // ignored pairs the algorithm really holds.
  const auto* grid = dynamic_cast<const broad_phase::GridBroadPhase*>(&algorithm_of(model));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(std::get<broad_phase::CollisionIgnorePairFilter>(grid->filter.filters).collision_ignores,
            model.store().get<BroadPhaseModel>().collision_ignores);
  // Without this, the comparison above would also pass with two empty sets.
  EXPECT_EQ(model.store().get<BroadPhaseModel>().collision_ignores.size(), 1u);
}

struct BoxState {
  Eigen::Vector3f position;
  float speed;
};

TEST(BroadPhaseReplacement, RestingBoxesStayAtRestWhileTheAlgorithmChanges) {
  auto model = compiled(resting_boxes(), true);
  model.store_mut().try_get_mut<BroadPhaseModel>()->report_flags = {true, true};
  auto world = tarvensim_hl::model::make_data(model);
  const auto step = [&](int count) {
    const auto& graph = model.store().get<tarvensim_hl::pipeline::Pipelines>().step_graph;
    for (int i = 0; i < count; ++i) tarvensim_core::pipeline::step_world(graph, model, world);
  };
  const auto box = [&](const char* name) {
    const tarvensim_hl::model::SceneTreeViewer viewer(model);
    // Components 3 to 5 of the link velocity are taken as its linear part; the first three do not
    // enter the speed.
    const auto v = viewer.get_link_by_name(name).get_vel(world);
    return BoxState{viewer.get_link_by_name(name).get_pose(world).position, Eigen::Vector3f(v[3], v[4], v[5]).norm()};
  };
  const auto contacts = [&] { return world.get<tarvensim_collision::low::data::ContactData>().set.active_contacts.size(); };

  step(200);  // settle on the BVH
  const std::array<const char*, 3> names{"bottom", "top", "lone"};
  // Measured after settling rather than taken from the scene, so the 1e-3 bound below covers only
  // the drift since then, whatever the exact resting heights.
  std::array<Eigen::Vector3f, 3> settled;
  for (std::size_t i = 0; i < names.size(); ++i) settled[i] = box(names[i]).position;
  const std::size_t settled_contacts = contacts();
  EXPECT_EQ(settled_contacts, 12u);  // four corners on the floor, on the bottom box and under the lone box

  // The model starts on the BVH, so each kind differs from the one before it and each replacement
  // must return true. The BVH comes last so that the pair check at the end reads its output. The
  // same world is stepped throughout, carrying its state from one algorithm to the next.
  for (const AccelerationStructureKind kind :
       {AccelerationStructureKind::Grid, AccelerationStructureKind::BruteForce, AccelerationStructureKind::Bvh}) {
    ASSERT_TRUE(impls::model::replace_broad_phase(model, kind));
    step(400);  // 2 s
    const std::string label = std::string(algorithm_of(model).name());
    // Read from the world's workspace, not from the model: it shows that the steps really ran the
    // new algorithm.
    EXPECT_EQ(world.get<impls::stage::BroadPhaseWorkspace>().acceleration_kind, kind) << label;
    EXPECT_EQ(contacts(), settled_contacts) << label;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const BoxState now = box(names[i]);
      EXPECT_LT((now.position - settled[i]).norm(), 1e-3f) << label << " " << names[i];
      // The relaxed solvers leave a stack quivering at a few mm/s, whatever the broad phase.
      EXPECT_LT(now.speed, 1e-2f) << label << " " << names[i];
    }
  }
  // Back on the BVH: the floor with the bottom and lone boxes, and the stack.
  const auto& pairs = world.get<impls::stage::BroadPhasePairs>().pairs;
  // Four colliders form six pairs; top with floor and lone with either stacked box are the three
  // left out.
  EXPECT_EQ(pairs.size(), 3u);
}

// Three threads share one model, each stepping a world of its own, while this thread keeps
// swapping the algorithm under them.
TEST(BroadPhaseReplacement, ReplacedWhileOtherThreadsStepWorldsOfTheModel) {
  auto model = compiled(resting_boxes(), true);
  // Taken once and used by the threads through all the replacements, which therefore must leave
  // the step graph where it is.
  const auto& graph = model.store().get<tarvensim_hl::pipeline::Pipelines>().step_graph;
  std::vector<tarvensim_core::data::InstanceState> worlds;
  // All worlds are added before the first thread starts: the threads keep pointers to the
  // elements, and a later push_back could reallocate the vector and leave them dangling.
  for (int i = 0; i < 3; ++i) worlds.push_back(tarvensim_hl::model::make_data(model));

  // Counts the threads still stepping, so that the replacements go on until the last one has
  // finished.
  std::atomic<int> running = 3;
  std::vector<std::thread> threads;
  for (auto& world : worlds) {
    threads.emplace_back([&graph, &model, &running, w = &world] {
      for (int i = 0; i < 400; ++i) tarvensim_core::pipeline::step_world(graph, model, *w);
      --running;
    });
  }
  const AccelerationStructureKind kinds[] = {AccelerationStructureKind::Grid, AccelerationStructureKind::BruteForce,
                                             AccelerationStructureKind::Bvh};
  // The cycle starts at Grid on a model holding the BVH and never repeats a kind, so each call
  // asks for a real change: Grid, BruteForce, Bvh, Grid and so on.
  for (int i = 0; running.load() > 0; ++i) impls::model::replace_broad_phase(model, kinds[i % 3]);
  // A count of 0 only says that the stepping is over. The threads must still be joined before
  // their std::thread objects are destroyed, or the program terminates.
  for (auto& t : threads) t.join();

  // Every world settled as it would have on one algorithm: the boxes rest in place.
  for (auto& world : worlds) {
    const tarvensim_hl::model::SceneTreeViewer viewer(model);
    const std::pair<const char*, Eigen::Vector3f> rest[] = {
        {"bottom", {0, 0, kHalf}}, {"top", {0, 0, 3 * kHalf}}, {"lone", {1, 0, kHalf}}};
    for (const auto& [name, at] : rest) {
      const auto v = viewer.get_link_by_name(name).get_vel(world);
      // Looser than the 1e-3 of the previous test, because this distance is from the scene's ideal
      // position and includes whatever the box moved while settling.
      EXPECT_LT((viewer.get_link_by_name(name).get_pose(world).position - at).norm(), 1e-2f) << name;
      EXPECT_LT(Eigen::Vector3f(v[3], v[4], v[5]).norm(), 1e-2f) << name;
    }
  }
}

}  // namespace

TEST(BroadPhaseReplacement, AReplacedAlgorithmLivesUntilTheNextStepOfTheThreadThatRanIt) {
  auto model = compiled(resting_boxes(), true);
  const auto& graph = model.store().get<tarvensim_hl::pipeline::Pipelines>().step_graph;
  auto world = tarvensim_hl::model::make_data(model);
  tarvensim_core::pipeline::step_world(graph, model, world);
  // A weak pointer watches the first algorithm without keeping it alive; a shared one would make
  // the last check fail.
  const std::weak_ptr<const broad_phase::ExecuteBroadPhase> first =
      model.store().get<BroadPhaseAlgorithm>().algorithm();

  ASSERT_TRUE(impls::model::replace_broad_phase(model, AccelerationStructureKind::Grid));
  EXPECT_FALSE(first.expired());  // this thread's runs still hold it
  // The step must be on this same thread: running the new algorithm is what makes the thread let
  // go of the old one.
  tarvensim_core::pipeline::step_world(graph, model, world);
  EXPECT_TRUE(first.expired());
}

TEST(BroadPhaseReplacement, AModelAndItsCloneSteppedInTurnOnOneThreadRunTheirOwnAlgorithms) {
  auto model = compiled(resting_boxes(), true);
  model.store_mut().try_get_mut<BroadPhaseModel>()->report_flags = {true, false};
  // Cloned while both are on the BVH, so the replacement below must reach the clone alone and
  // leave the original's algorithm as it was.
  auto clone = model.clone();
  ASSERT_TRUE(impls::model::replace_broad_phase(clone, AccelerationStructureKind::Grid));
  const std::pair<tarvensim_core::model::Model*, AccelerationStructureKind> runs[] = {
      {&model, AccelerationStructureKind::Bvh}, {&clone, AccelerationStructureKind::Grid}};
  // Parallel to runs: worlds[r] is made from the model that steps it.
  std::vector<tarvensim_core::data::InstanceState> worlds;
  for (const auto& [m, kind] : runs) worlds.push_back(tarvensim_hl::model::make_data(*m));
  // The two models alternate on one thread, so whatever algorithm the thread still holds from the
  // last step belongs to the other model. Reusing it unchecked would give the wrong kind from the
  // second run on.
  for (int step = 0; step < 3; ++step) {
    for (std::size_t r = 0; r < std::size(runs); ++r) {
      const auto& [m, kind] = runs[r];
      const auto& graph = m->store().get<tarvensim_hl::pipeline::Pipelines>().step_graph;
      tarvensim_core::pipeline::step_world(graph, *m, worlds[r]);
      EXPECT_EQ(worlds[r].get<impls::stage::BroadPhaseWorkspace>().acceleration_kind, kind) << step << " " << r;
    }
  }
}
