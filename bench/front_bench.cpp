// Throughput of compiled scenes stepped through the simulator front: a 27-DOF
// humanoid-like figure and a pile of 100 boxes, one world and a batch of worlds on
// the shared worker pool; and the finiteness check every step ends with, alone.

#include <string>
#include <vector>

#include <Eigen/Core>
#include <benchmark/benchmark.h>

#include "tarvensim/compiler/compile_vsd.hpp"
#include "tarvensim/loader/asset_loader.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim/unstable_world.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "velkora_scene_descriptor/world.hpp"
#include "world_batch.hpp"

namespace {

namespace vsd = velkora_scene_descriptor;
using tarvensim_core::data::InstanceState;
using tarvensim_core::model::Model;
using vsd::multibody::geom::Geometry;
using vsd::multibody::geom::ShapeType;
using vsd::multibody::joint::Joint;
using vsd::multibody::link::Link;

Geometry shape(ShapeType type, std::array<float, 3> size, Eigen::Vector3f position = Eigen::Vector3f::Zero()) {
  Geometry g;
  g.shape = type;
  g.size = size;
  g.position = position;
  return g;
}

Joint hinge(const std::string& name, Eigen::Vector3f axis) {
  Joint j;
  j.type_ = vsd::multibody::joint::JointType::Revolute;
  j.axis = axis;
  j.name = name;
  return j;
}

/// A limb segment: a capsule hanging `length` below its joint(s).
Link segment(const std::string& name, Eigen::Vector3f at, std::vector<Joint> joints, float length) {
  Link l;
  l.name = name;
  l.local_translation = at;
  l.joints = std::move(joints);
  l.geoms = {shape(ShapeType::Capsule, {0.05f, length / 2.0f, 0}, Eigen::Vector3f(0, 0, -length / 2.0f))};
  return l;
}

/// A free torso with a waist hinge, two legs (hip 3, knee 1, ankle 2 hinges) and two
/// arms (shoulder 3, elbow 1): 6 + 1 + 12 + 8 = 27 velocity coordinates, standing on
/// a plane.
vsd::World humanoid() {
  const Eigen::Vector3f x = Eigen::Vector3f::UnitX();
  const Eigen::Vector3f y = Eigen::Vector3f::UnitY();
  const Eigen::Vector3f z = Eigen::Vector3f::UnitZ();
  Link pelvis = segment("pelvis", Eigen::Vector3f(0, 0, 1.0f), {}, 0.0f);
  pelvis.geoms = {shape(ShapeType::Box, {0.1f, 0.15f, 0.05f})};

  Link chest = segment("chest", Eigen::Vector3f(0, 0, 0.05f), {hinge("waist", y)}, 0.0f);
  chest.geoms = {shape(ShapeType::Box, {0.1f, 0.18f, 0.2f}, Eigen::Vector3f(0, 0, 0.25f))};
  for (const auto& [side, sign] : {std::pair{std::string("left"), 1.0f}, std::pair{std::string("right"), -1.0f}}) {
    Link upper = segment(side + "_upper_arm", Eigen::Vector3f(0, sign * 0.25f, 0.4f),
                         {hinge(side + "_shoulder_x", x), hinge(side + "_shoulder_y", y), hinge(side + "_shoulder_z", z)},
                         0.28f);
    upper.children = {segment(side + "_forearm", Eigen::Vector3f(0, 0, -0.28f), {hinge(side + "_elbow", y)}, 0.25f)};
    chest.children.push_back(std::move(upper));

    Link foot = segment(side + "_foot", Eigen::Vector3f(0, 0, -0.4f),
                        {hinge(side + "_ankle_y", y), hinge(side + "_ankle_x", x)}, 0.0f);
    foot.geoms = {shape(ShapeType::Box, {0.1f, 0.05f, 0.025f}, Eigen::Vector3f(0.04f, 0, -0.05f))};
    Link shin = segment(side + "_shin", Eigen::Vector3f(0, 0, -0.42f), {hinge(side + "_knee", y)}, 0.4f);
    shin.children = {std::move(foot)};
    Link thigh = segment(side + "_thigh", Eigen::Vector3f(0, sign * 0.1f, -0.05f),
                         {hinge(side + "_hip_x", x), hinge(side + "_hip_y", y), hinge(side + "_hip_z", z)}, 0.42f);
    thigh.children = {std::move(shin)};
    pelvis.children.push_back(std::move(thigh));
  }
  pelvis.children.push_back(std::move(chest));

  vsd::multibody::body::Body body;
  body.link = std::move(pelvis);
  body.free = vsd::multibody::joint::FreeJoint{};
  vsd::World world;
  world.simulate_option.timestep = 0.002f;
  world.hierarchy.geoms = {shape(ShapeType::Plane, {20.0f, 20.0f, 0.1f})};
  world.hierarchy.bodies = {std::move(body)};
  return world;
}

/// 100 free boxes of half size 0.1 in four layers of a 5 × 5 grid above a plane.
vsd::World box_pile() {
  vsd::World world;
  world.simulate_option.timestep = 0.005f;
  world.hierarchy.geoms = {shape(ShapeType::Plane, {20.0f, 20.0f, 0.1f})};
  for (int i = 0; i < 100; ++i) {
    const int layer = i / 25;
    const int k = i % 25;
    Link link;
    link.name = "box" + std::to_string(i);
    link.local_translation = Eigen::Vector3f(0.21f * static_cast<float>(k % 5), 0.21f * static_cast<float>(k / 5),
                                             0.1f + 0.21f * static_cast<float>(layer));
    link.geoms = {shape(ShapeType::Box, {0.1f, 0.1f, 0.1f})};
    vsd::multibody::body::Body body;
    body.link = std::move(link);
    body.free = vsd::multibody::joint::FreeJoint{};
    world.hierarchy.bodies.push_back(std::move(body));
  }
  return world;
}

Model compile(vsd::World world) {
  auto model = tarvensim::compiler::compile_vsd(std::move(world), tarvensim::loader::Loader{});
  if (!model) tarven_utils::fault("benchmark scene failed to compile: " + model.error().message());
  return std::move(*model);
}

vsd::World scene(std::int64_t which) { return which == 0 ? humanoid() : box_pile(); }

/// The compiled scene `which`, its velocity coordinates checked (27 and 600).
Model compiled_scene(std::int64_t which) {
  Model model = compile(scene(which));
  const std::uint64_t expected = which == 0 ? 27 : 600;
  const std::uint64_t dofs = model.store().get<tarvensim_core::model::scene::LowPhyScene>().num_dof_vel;
  if (dofs != expected) tarven_utils::fault("benchmark scene has " + std::to_string(dofs) + " velocity coordinates");
  return model;
}

/// Arg 0: the humanoid; 1: the box pile.
void BM_FrontStepOneWorld(benchmark::State& state) {
  const Model model = compiled_scene(state.range(0));
  world_batch::time_one_world(
      state, [&] { return tarvensim_hl::model::make_data(model); },
      [&](InstanceState& world) { tarvensim::simulator::step(model, world); });
  state.SetLabel(state.range(0) == 0 ? "humanoid, 27 DOF" : "100 boxes");
}
BENCHMARK(BM_FrontStepOneWorld)->Arg(0)->Arg(1);

/// Args: scene, number of worlds; each iteration steps every world once.
void BM_FrontStepBatch(benchmark::State& state) {
  const Model model = compiled_scene(state.range(0));
  world_batch::time_batch(
      state, state.range(1), [&] { return tarvensim_hl::model::make_data(model); },
      [&](InstanceState& world) { tarvensim::simulator::step(model, world); });
  state.SetLabel(state.range(0) == 0 ? "humanoid, 27 DOF" : "100 boxes");
}
BENCHMARK(BM_FrontStepBatch)->Args({0, 64})->Args({1, 16})->UseRealTime();

/// Arg as for `BM_FrontStepOneWorld`: the DOF check of a world after 100 steps
/// (every value finite, so both arrays are read whole), as a step ends with it.
void BM_FrontFiniteCheck(benchmark::State& state) {
  const Model model = compiled_scene(state.range(0));
  InstanceState world = tarvensim_hl::model::make_data(model);
  for (int i = 0; i < 100; ++i) {
    if (!tarvensim::simulator::step(model, world)) tarven_utils::fault("benchmark scene is unstable");
  }
  const auto& joints = model.store().get<tarvensim_core::model::scene::LowPhyScene>().joints;
  for (auto _ : state) {
    const auto& dofs = tarvensim_core::query::query<const tarvensim_core::data::kinematics::DofKinematics&>(world);
    benchmark::DoNotOptimize(tarvensim::simulator::first_non_finite_dof(joints, dofs));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) == 0 ? "humanoid, 27 DOF" : "100 boxes");
}
BENCHMARK(BM_FrontFiniteCheck)->Arg(0)->Arg(1);

}  // namespace
