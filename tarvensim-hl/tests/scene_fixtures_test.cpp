/*
 * Compiles JSON scene files, checks the low-level scenes that result, and compares a simulated
 * pendulum with closed-form mechanics. swing compiles pendulum.json with a chosen timestep, sets
 * the start angle and steps the model's own step graph, recording angle and velocity.
 * analytic_pendulum works out the same body by hand, so its constants must match the scene file;
 * the period and energy tests rest on both.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/step_graph.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/model/keyframe/key_frames.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "velkora_scene_descriptor/serde/json.hpp"
#include "velkora_scene_descriptor/world.hpp"
#include "world_fixtures.hpp"

namespace {

using namespace world_fixtures;
using tarvensim_core::data::kinematics::DofKinematics;
using tarvensim_core::model::scene::LowPhyScene;

velkora_scene_descriptor::World load(const std::string& name) {
  auto world = velkora_scene_descriptor::serde::from_json<velkora_scene_descriptor::World>(read_scene_file(name));
  // ADD_FAILURE records the error without leaving the function, which must still return a World,
  // so a file that cannot be parsed yields an empty one.
  if (!world) ADD_FAILURE() << name << ": " << world.error().message();
  return world ? std::move(*world) : velkora_scene_descriptor::World{};
}

TEST(SceneFixtures, CompileIntoTheExpectedLowLevelScenes) {
  struct Case {
    const char* file;
    std::size_t links;
    std::uint64_t dof_pos;
    std::uint64_t dof_vel;
    std::size_t colliders;
    std::vector<float> init_dof_pos;
    std::size_t keyframes;
  };
  // A free joint has 7 positions but 6 velocities, because its orientation is a quaternion. For
  // free_box.json the last two numbers are sin 22.5° and cos 22.5°, a turn of 45° about Z with w
  // stored last.
  const std::vector<Case> cases = {
      {"pendulum.json", 2, 1, 1, 3, {0}, 1},
      {"double_pendulum.json", 3, 2, 2, 2, {0, 0}, 1},
      {"free_box.json", 3, 7, 6, 2, {0, 0, 0.5f, 0, 0, 0.38268343f, 0.9238795f}, 1},
      {"branched_tree.json", 6, 8, 7, 6, {0, 0, 0, 0, 1, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto model = compiled(load(c.file));
    const auto& scene = model.store().get<LowPhyScene>();
    EXPECT_EQ(scene.links.size(), c.links);
    EXPECT_EQ(scene.num_dof_pos, c.dof_pos);
    EXPECT_EQ(scene.num_dof_vel, c.dof_vel);
    EXPECT_EQ(scene.colliders.size(), c.colliders);
    EXPECT_EQ(tarvensim_hl::model::compute_init_dof_pos(model), c.init_dof_pos);
    EXPECT_EQ(model.store().get<tarvensim_hl::model::keyframe::KeyFrames>().keyframes.size(), c.keyframes);
  }
}

TEST(SceneFixtures, WorldGeometriesAreStaticCollidersOnTheWorldLink) {
  const auto model = compiled(load("pendulum.json"));
  const auto& scene = model.store().get<LowPhyScene>();
  EXPECT_EQ(scene.colliders[0].parent, tarvensim_core::model::collider::BodyRef::link(0));
  EXPECT_EQ(scene.colliders[0].shape.tag(), 5u);
  EXPECT_EQ(model.store().get<tarvensim_hl::model::apparent::ApparentModel>().geom_names.at("bob"), 2u);
}

/// The pendulum of pendulum.json: a capsule rod (r = 0.02, half length 0.5, water
/// density) centred 0.5 below a y hinge and a 1 kg sphere (r = 0.1) 1 below it,
/// with armature 0.01. Moment about the hinge and m·d from the closed forms.
struct CompoundPendulum {
  double inertia;
  // Gravity times the sum of mass times distance from the hinge; the restoring torque at angle θ
  // is mgd·sin θ.
  double mgd;
};

CompoundPendulum analytic_pendulum() {
  const double pi = std::numbers::pi;
  const double r = 0.02, length = 1.0;
  // The capsule's two half-sphere caps together make one sphere. With the cylinder they give about
  // 1.257 + 0.034 = 1.29 kg at water density.
  const double v_cyl = pi * r * r * length, v_sph = 4.0 / 3.0 * pi * r * r * r;
  const double m_rod = 1000.0 * (v_cyl + v_sph);
  const double f_c = v_cyl / (v_cyl + v_sph), f_s = v_sph / (v_cyl + v_sph);
  // A half sphere's centroid lies 3r/8 from its flat face, so each cap's centre is 0.5 + 0.0075
  // from the middle of the rod.
  const double arm = length / 2 + 3 * r / 8;
  const double transverse = f_c * (r * r / 4 + length * length / 12) + f_s * (83 * r * r / 320 + arm * arm);
  // 0.25 is 0.5², moving the rod's moment from its centre to the hinge. The sphere adds 2/5·0.1² +
  // 1², and the armature 0.01, for about 1.45 in all.
  const double inertia = m_rod * (transverse + 0.25) + (0.4 * 0.01 + 1.0) + 0.01;
  return {inertia, (m_rod * 0.5 + 1.0) * 9.81};
}

struct Swing {
  std::vector<double> angle;
  std::vector<double> velocity;
};

Swing swing(float start_angle, float dt, int steps) {
  auto world = load("pendulum.json");
  // The timestep belongs to the world description, so it has to be set before compiling.
  world.simulate_option.timestep = dt;
  const auto model = compiled(world);
  auto state = tarvensim_hl::model::make_data(model);
  tarvensim_core::query::query<DofKinematics&>(state).dof_pos[0] = start_angle;
  const auto& graph = model.store().get<tarvensim_hl::pipeline::Pipelines>().step_graph;
  Swing out;
  // Each sample is taken before its step, so index i is the state after i steps and index 0 is the
  // release.
  for (int i = 0; i <= steps; ++i) {
    const auto& dof = tarvensim_core::query::query<const DofKinematics&>(state);
    out.angle.push_back(dof.dof_pos[0]);
    out.velocity.push_back(dof.dof_vel[0]);
    tarvensim_core::pipeline::step_world(graph, model, state);
  }
  return out;
}

TEST(CompiledPendulum, SwingsWithTheSmallAnglePeriod) {
  const CompoundPendulum p = analytic_pendulum();
  const double period = 2 * std::numbers::pi * std::sqrt(p.inertia / p.mgd);
  const float dt = 0.001f;
  const Swing s = swing(0.05f, dt, 5000);
  // Times of downward zero crossings of the angle, linearly interpolated.
  std::vector<double> crossings;
  for (std::size_t i = 1; i < s.angle.size(); ++i) {
    // Strict on one side only, so a sample of exactly zero counts once. Falling from 0.002 to
    // −0.001 places the crossing two thirds of a step after sample i − 1.
    if (s.angle[i - 1] > 0 && s.angle[i] <= 0) {
      crossings.push_back(dt * (i - 1 + s.angle[i - 1] / (s.angle[i - 1] - s.angle[i])));
    }
  }
  ASSERT_GE(crossings.size(), 2u);
  // n crossings enclose n − 1 periods. With a period near 1.88 s, the 5 s run holds about three
  // crossings.
  const double measured = (crossings.back() - crossings.front()) / double(crossings.size() - 1);
  EXPECT_NEAR(measured, period, 0.005 * period);
  // The amplitude neither grows nor decays.
  double peak = 0;
  for (double a : s.angle) peak = std::max(peak, std::abs(a));
  EXPECT_NEAR(peak, 0.05, 0.002);
}

TEST(CompiledPendulum, ConservesEnergyAtLargeAmplitude) {
  const CompoundPendulum p = analytic_pendulum();
  const Swing s = swing(0.5f, 0.001f, 4000);
  auto energy = [&](std::size_t i) {
    // Potential energy is measured from the lowest point and uses the full cosine, so it holds at
    // 0.5 rad, where the small-angle period would not. Released at rest, the total is about
    // 16.14·(1 − cos 0.5) ≈ 1.98 J.
    return 0.5 * p.inertia * s.velocity[i] * s.velocity[i] + p.mgd * (1 - std::cos(s.angle[i]));
  };
  const double e0 = energy(0);
  for (std::size_t i = 0; i < s.angle.size(); i += 50) EXPECT_NEAR(energy(i), e0, 0.01 * e0) << "step " << i;
}

}  // namespace
