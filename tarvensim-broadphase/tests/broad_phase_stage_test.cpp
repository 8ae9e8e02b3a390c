// The builder and the stages on compiled worlds.

#include <gtest/gtest.h>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_broadphase/broad_phase/bvh_broad_phase.hpp"
#include "tarvensim_broadphase/impls/builder/broadphase_model_builder.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_pairs.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_stage.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_workspace.hpp"
#include "tarvensim_broadphase/impls/stage/geom_size_caches.hpp"
#include "tarvensim_broadphase/impls/stage/world_key.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "tarvensim_hl/vsd2model/compile_world.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace broad_phase_stage_test {

namespace {

namespace vsd = velkora_scene_descriptor;
using namespace tarvensim_broadphase;
using impls::model::BroadPhaseAlgorithm;
using impls::model::BroadPhaseModel;
using impls::stage::BroadPhasePairs;
using impls::stage::BroadPhaseWorkspace;
using tarvensim_core::utils::OrderedPair;

vsd::multibody::geom::Geometry geom(vsd::multibody::geom::ShapeType shape, std::array<float, 3> size,
                                    Eigen::Vector3f position = Eigen::Vector3f::Zero()) {
  vsd::multibody::geom::Geometry g;
  g.shape = shape;
  g.size = size;
  g.position = position;
  return g;
}

vsd::multibody::body::Body free_body(std::string name, Eigen::Vector3f at, std::vector<vsd::multibody::geom::Geometry> geoms,
                                     bool disable_self_collision = false) {
  vsd::multibody::body::Body b;
  b.link.name = std::move(name);
  b.link.local_translation = at;
  b.link.geoms = std::move(geoms);
  b.link.disable_self_collision = disable_self_collision;
  // The free joint lets the body move on its own, and the link's name is what ignore lists refer
  // to.
  b.free = vsd::multibody::joint::FreeJoint{};
  return b;
}

/// A floor plane, a unit box sunk into it and a far sphere.
vsd::World floor_scene() {
  using vsd::multibody::geom::ShapeType;
  vsd::World w;
  // The tests rely on the order in which this scene is filled: the floor is collider 0, the box 1
  // and the ball 2.
  w.hierarchy.geoms.push_back(geom(ShapeType::Plane, {5, 5, 0}));
  // With half extent 0.5 and its centre at 0.4 the box reaches down to -0.1, below the floor. The
  // ball's lowest point is 3 - 0.2 = 2.8, so it meets neither.
  w.hierarchy.bodies.push_back(free_body("box", Eigen::Vector3f(0, 0, 0.4f), {geom(ShapeType::Box, {0.5f, 0.5f, 0.5f})}));
  w.hierarchy.bodies.push_back(free_body("ball", Eigen::Vector3f(10, 0, 3), {geom(ShapeType::Sphere, {0.2f, 0, 0})}));
  return w;
}

// A failed compile comes back as the error of the expected, so callers check has_value() before
// they touch the model.
std::expected<tarvensim_core::model::Model, tarvensim_hl::vsd2model::CompileError> compile(const vsd::World& w) {
  tarvensim_hl::vsd2model::PluginSet steps;
  steps.add_plugin(impls::builder::BroadphaseModelBuilder{});
  return tarvensim_hl::vsd2model::compile_world(w, std::move(steps));
}

// The result refers to an object held through the model's store, so the model has to stay alive
// while it is in use.
const broad_phase::ExecuteBroadPhase& algorithm_of(const tarvensim_core::model::Model& m) {
  return *m.store().get<BroadPhaseAlgorithm>().algorithm();
}

TEST(BroadphaseModelBuilder, PlainScenesGetTheBvhWithTheMaskFilterAlone) {
  const auto model = compile(floor_scene());
  ASSERT_TRUE(model.has_value()) << model.error().message();
  const auto& algorithm = algorithm_of(*model);
  EXPECT_EQ(algorithm.name(), "Bvh");
  EXPECT_EQ(algorithm.acceleration_structure_kind(), broad_phase::AccelerationStructureKind::Bvh);
  using Plain = broad_phase::BvhBroadPhase<broad_phase::AllPairs, broad_phase::PairFilters<broad_phase::CollisionMaskPairFilter>>;
  // The filters are template arguments, so casting to the exact instantiation is what proves which
  // ones were chosen. The name and the structure kind above do not tell one filter set from
  // another.
  EXPECT_NE(dynamic_cast<const Plain*>(&algorithm), nullptr);
  EXPECT_TRUE(model->store().get<BroadPhaseModel>().collision_ignores.empty());
}

TEST(BroadphaseModelBuilder, IgnoreListsAndSelfCollisionChooseTheFilters) {
  using vsd::multibody::geom::ShapeType;
  vsd::World w = floor_scene();
  // The last argument turns self-collision off for this link, which is what brings in the
  // traversal filter and the matching pair filter. The ignore entry below accounts for the third
  // pair filter.
  w.hierarchy.bodies.push_back(free_body("triple", Eigen::Vector3f(0, 5, 1),
                                         {geom(ShapeType::Sphere, {0.1f, 0, 0}), geom(ShapeType::Sphere, {0.1f, 0, 0}),
                                          geom(ShapeType::Sphere, {0.1f, 0, 0})},
                                         true));
  // Naming the same link twice ignores the pairs inside it: three colliders give 3 * 2 / 2 = 3
  // pairs.
  w.collision_ignores.link_pairs.push_back({"triple", "triple"});
  const auto model = compile(w);
  ASSERT_TRUE(model.has_value()) << model.error().message();
  const auto& ignores = model->store().get<BroadPhaseModel>().collision_ignores;
  EXPECT_EQ(ignores.size(), 3u);  // every pair of the link's three colliders
  using Grouped = broad_phase::BvhBroadPhase<
      broad_phase::TraversalFilters<broad_phase::BvhDisableSelfCollisionFilter>,
      broad_phase::PairFilters<broad_phase::DisableSelfCollisionPairFilter, broad_phase::CollisionMaskPairFilter,
                               broad_phase::CollisionIgnorePairFilter>>;
  EXPECT_NE(dynamic_cast<const Grouped*>(&algorithm_of(*model)), nullptr);

  // An unknown link name fails the whole compile instead of being skipped. The valid entry is
  // still in the list, so the error can only come from this one.
  w.collision_ignores.link_pairs.push_back({"triple", "nope"});
  const auto failed = compile(w);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "invalid link id: nope");
}

/// Runs the two stages on a stepped world with a pipeline data of our own.
struct StageRun {
  // The world is made from the member model, not from the moved-out parameter, which works because
  // model is declared before world. The kinematics step comes first so that the stages find
  // up-to-date link transforms.
  explicit StageRun(tarvensim_core::model::Model m) : model(std::move(m)), world(tarvensim_hl::model::make_data(model)) {
    tarvensim_core::pipeline::step_world(model.store().get<tarvensim_hl::pipeline::Pipelines>().forward_kinematics_graph,
                                         model, world);
  }
  void run() {
    const tarvensim_core::pipeline::StepContext ctx{model, world, pipeline};
    // The order matters: the first stage writes pairs and workspace into the pipeline data, and
    // the report stage then brings the world's copies in line with the report flags.
    impls::stage::BroadPhase{}.run_with_mems(ctx, pools);
    impls::stage::BroadPhaseReportStage{}.run(ctx);
  }
  // Gives write access to the stored model, so a test can change the report flags between two runs
  // without compiling again.
  BroadPhaseModel& bp() { return *model.store_mut().try_get_mut<BroadPhaseModel>(); }
  // Pairs as the stage left them in the pipeline data, to be told apart from the reported copy in
  // the world.
  const std::vector<OrderedPair>& pipeline_pairs() const { return pipeline.data.get<BroadPhasePairs>().pairs; }

  // Members are initialised in this order, and world needs a finished model.
  tarvensim_core::model::Model model;
  tarvensim_core::data::InstanceState world;
  tarvensim_core::data::PipelineData pipeline;
  tarven_utils::mem::object::ObjectPoolsCell pools;
};

TEST(BroadPhaseStage, PairsAndReportCopies) {
  auto model = compile(floor_scene());
  ASSERT_TRUE(model.has_value());
  StageRun run(std::move(*model));
  run.run();
  EXPECT_EQ(run.pipeline_pairs(), (std::vector<OrderedPair>{{0, 1}}));  // the floor and the sunk box
  // Both report flags are off after a compile, so the results stay in the pipeline data and the
  // world gets no copy.
  EXPECT_FALSE(run.world.contains<BroadPhasePairs>());
  EXPECT_FALSE(run.world.contains<BroadPhaseWorkspace>());

  run.bp().report_flags = {true, true};
  run.run();
  ASSERT_TRUE(run.world.contains<BroadPhasePairs>());
  EXPECT_EQ(run.world.get<BroadPhasePairs>().pairs, run.pipeline_pairs());
  ASSERT_TRUE(run.world.contains<BroadPhaseWorkspace>());
  // One bound per collider, the infinite floor included.
  EXPECT_EQ(run.world.get<BroadPhaseWorkspace>().world_bounds.len(), 3u);

  // Clearing the flags has to remove the copies of the previous run. Otherwise a reader of the
  // world would go on seeing stale pairs.
  run.bp().report_flags = {false, false};
  run.run();
  EXPECT_FALSE(run.world.contains<BroadPhasePairs>());
  EXPECT_FALSE(run.world.contains<BroadPhaseWorkspace>());
}

TEST(BroadPhaseStage, DisabledContactsEmptyThePairsUnlessTheyAreReported) {
  auto model = compile(floor_scene());
  ASSERT_TRUE(model.has_value());
  // Set before the model moves into StageRun, so the first run already sees contacts disabled.
  model->store_mut().try_get_mut<tarvensim_core::model::options::Options>()->disable_contacts = true;
  StageRun run(std::move(*model));
  run.run();
  EXPECT_TRUE(run.pipeline_pairs().empty());
  EXPECT_EQ(run.pipeline.data.get<BroadPhaseWorkspace>().world_bounds.len(), 3u);  // refreshed all the same
  // Asking for the pairs is enough to bring the search back, although contacts remain disabled.
  // The pipeline then holds the floor and box pair again, not just the reported copy.
  run.bp().report_flags.pairs = true;
  run.run();
  EXPECT_EQ(run.pipeline_pairs(), (std::vector<OrderedPair>{{0, 1}}));
  EXPECT_EQ(run.world.get<BroadPhasePairs>().pairs, run.pipeline_pairs());
}

TEST(BroadPhaseStage, GeometrySizesRebuildTheCachesPerWorldAndVersion) {
  auto model = compile(floor_scene());
  ASSERT_TRUE(model.has_value());
  StageRun run(std::move(*model));
  const auto& apparent = run.model.store().get<tarvensim_hl::model::apparent::ApparentModel>();
  // Starts from the sizes of the compiled geometries, so only the entry changed below differs.
  tarvensim_hl::model::collider::GeomSizes sizes(apparent);
  // Shrink the box (geometry 1) so that it no longer reaches the floor.
  sizes.sizes[1] = {0.1f, 0.1f, 0.1f};
  sizes.version = 1;
  run.world.insert(sizes);
  run.run();
  const BroadPhaseWorkspace& ws = run.pipeline.data.get<BroadPhaseWorkspace>();
  EXPECT_TRUE(ws.size_cache_valid);
  EXPECT_EQ(ws.applied_sizes_version, std::optional<std::uint64_t>(1));
  // The cached local bound follows the world's size, not the 0.5 the model was compiled with.
  EXPECT_EQ(ws.collider_local_bounds[1].box.max, Eigen::Vector3f(0.1f, 0.1f, 0.1f));
  EXPECT_TRUE(run.pipeline_pairs().empty());

  const auto& scene = run.model.store().get<tarvensim_core::model::scene::LowPhyScene>();
  const interface::ShapeBoundAssets assets = impls::model::shape_bound_assets(run.model.store());
  // The direct calls below work on a copy, so the workspace of the run keeps its state.
  BroadPhaseWorkspace copy = ws;
  // A null size pointer stands for a world that carries no sizes of its own. The world number is
  // passed in freely, so a change of world can be played through without making one.
  const auto context = [&](const tarvensim_hl::model::collider::GeomSizes* s, std::uint64_t world) {
    return impls::stage::GeomSizeContext{scene, apparent, s, run.bp(), assets, world, false};
  };
  // The world for which the run built its caches.
  const std::uint64_t key = ws.cache_world;
  EXPECT_FALSE(impls::stage::update_geom_size_caches(copy, context(&sizes, key)));      // same world and version
  // Any number other than the key will do. This call also makes the new number the cached one, so
  // the next call differs in its version alone.
  EXPECT_TRUE(impls::stage::update_geom_size_caches(copy, context(&sizes, key + 1000)));  // another world
  sizes.version = 2;
  EXPECT_TRUE(impls::stage::update_geom_size_caches(copy, context(&sizes, key + 1000)));  // another version
  // Losing the sizes counts as a change too: the caches are emptied and the call returns true. A
  // second call without sizes finds nothing left to drop and returns false.
  EXPECT_TRUE(impls::stage::update_geom_size_caches(copy, context(nullptr, key + 1000)));  // sizes gone
  EXPECT_TRUE(copy.collider_local_bounds.empty());
  EXPECT_FALSE(impls::stage::update_geom_size_caches(copy, context(nullptr, key + 1000)));

  // A copied world is another world: its first run rebuilds the caches.
  const tarvensim_core::data::InstanceState copied = run.world;
  // The copy may carry the same sizes version as its source and still be changed separately later,
  // so the version alone could not tell the two apart. The differing id does.
  EXPECT_NE(copied.get<impls::stage::BroadPhaseWorldKey>().id(), run.world.get<impls::stage::BroadPhaseWorldKey>().id());
}

}  // namespace

}  // namespace broad_phase_stage_test
