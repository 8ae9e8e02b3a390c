// The report flags of a model flipped while other threads step worlds of it.

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_broadphase/impls/builder/broadphase_model_builder.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_pairs.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_workspace.hpp"
#include "tarvensim_core/pipeline/step_graph.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "tarvensim_hl/vsd2model/compile_world.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace {

namespace vsd = velkora_scene_descriptor;
using tarvensim_broadphase::impls::model::BroadPhaseModel;
using tarvensim_broadphase::impls::model::BroadPhaseReportFlags;
using tarvensim_broadphase::impls::stage::BroadPhasePairs;
using tarvensim_broadphase::impls::stage::BroadPhaseWorkspace;

TEST(BroadPhaseReportFlags, ReadAndWrittenLikeBooleansAndCopiedByValue) {
  BroadPhaseReportFlags flags;
  EXPECT_FALSE(flags.workspace || flags.pairs);
  flags = {true, false};
  // Taken before the two fields are swapped below, so it has to keep {true, false} while flags
  // moves on to {false, true}.
  const BroadPhaseReportFlags copy = flags;
  flags.workspace = false;
  flags.pairs = true;
  EXPECT_TRUE(copy.workspace && !copy.pairs);
  EXPECT_TRUE(!flags.workspace && flags.pairs);
}

// A static plane and a free ball of radius 0.2 centred at height 0.1. The ball reaches down to
// -0.1, through the plane at 0, so the two form a pair from the first step.
tarvensim_core::model::Model ball_above_floor() {
  vsd::World w;
  vsd::multibody::geom::Geometry floor;
  floor.shape = vsd::multibody::geom::ShapeType::Plane;
  floor.size = {5, 5, 0};
  vsd::multibody::geom::Geometry ball;
  ball.shape = vsd::multibody::geom::ShapeType::Sphere;
  ball.size = {0.2f, 0, 0};
  vsd::multibody::body::Body body;
  body.link.name = "ball";
  body.link.local_translation = Eigen::Vector3f(0, 0, 0.1f);
  body.link.geoms = {ball};
  body.free = vsd::multibody::joint::FreeJoint{};
  w.hierarchy.geoms = {floor};
  w.hierarchy.bodies = {body};
  tarvensim_hl::vsd2model::PluginSet steps;
  steps.add_plugin(tarvensim_broadphase::impls::builder::BroadphaseModelBuilder{});
  auto model = tarvensim_hl::vsd2model::compile_world(w, std::move(steps));
  // A failed compile becomes an exception carrying its message, since the result may only be
  // dereferenced when it holds a model.
  if (!model) throw std::runtime_error(model.error().message());
  return std::move(*model);
}

TEST(BroadPhaseReportFlags, FlippedWhileOtherThreadsStepWorldsOfTheModel) {
  auto model = ball_above_floor();
  // A reference into the model's own store, so assignments through it reach the model that every
  // thread steps.
  BroadPhaseReportFlags& flags = model.store_mut().try_get_mut<BroadPhaseModel>()->report_flags;
  const auto& graph = model.store().get<tarvensim_hl::pipeline::Pipelines>().step_graph;
  std::vector<tarvensim_core::data::InstanceState> worlds;
  // All worlds are made before any thread starts, because the threads keep pointers to the
  // elements and a growing vector could move them.
  for (int i = 0; i < 4; ++i) worlds.push_back(tarvensim_hl::model::make_data(model));

  std::atomic<bool> stepping = true;
  std::vector<std::thread> threads;
  for (auto& world : worlds) {
    threads.emplace_back([&graph, &model, w = &world] {
      for (int i = 0; i < 200; ++i) tarvensim_core::pipeline::step_world(graph, model, *w);
    });
  }
  std::thread flipper([&] {
    // Six rounds cover all four combinations: i = 0 gives both, 1 and 5 neither, 2 and 4 only the
    // workspace, 3 only the pairs.
    for (int i = 0; stepping.load(); ++i) flags = {i % 2 == 0, i % 3 == 0};
  });
  // The steppers are joined first so that the flags keep changing until the last step. The flipper
  // ends only once stepping is false, so joining it earlier would hang.
  for (auto& t : threads) t.join();
  stepping = false;
  flipper.join();

  // Every world publishes exactly what the flags of its next step say.
  for (const bool on : {true, false}) {
    // With the threads gone this is the only writer. Going from on to off also checks that a step
    // withdraws what the step before it published.
    flags = {on, on};
    for (auto& world : worlds) {
      tarvensim_core::pipeline::step_world(graph, model, world);
      EXPECT_EQ(world.contains<BroadPhaseWorkspace>(), on);
      ASSERT_EQ(world.contains<BroadPhasePairs>(), on);
      if (on) {
        EXPECT_EQ(world.get<BroadPhasePairs>().pairs.size(), 1u);  // the ball on the floor
      }
    }
  }
}

}  // namespace
