// Contacts on compiled worlds: rest, stacking, rolling, the friction threshold,
// normal forces against the weight, warm starts and the report.

#include <cmath>

#include <gtest/gtest.h>

#include "contact_world.hpp"
#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/pipeline/constraints/constraint_data.hpp"

namespace {

using namespace contact_world;

constexpr float kHalf = 0.1f;                                  // box half extent
constexpr double kBoxMass = 1000.0 * 8.0 * kHalf * kHalf * kHalf;  // density × volume

vsd::World box_on_ground(float height, std::optional<std::array<float, 3>> gravity = std::nullopt,
                         float friction = 1.0f) {
  vsd::World world;
  Geometry box = geometry(ShapeType::Box, {kHalf, kHalf, kHalf});
  box.physics_material.friction = {friction, 0.0f, 0.0f};
  Geometry floor = ground();
  floor.physics_material.friction = {friction, 0.0f, 0.0f};
  world.hierarchy.geoms = {floor};
  world.hierarchy.bodies = {free_body("box", box, {0.0f, 0.0f, height})};
  world.simulate_option.gravity = gravity;
  world.simulate_option.timestep = 0.005f;
  return world;
}

double speed(const std::array<float, 6>& v) { return Eigen::Vector3d(v[3], v[4], v[5]).norm(); }

/// Σ over active contacts of the normal force (force on B along the A→B normal).
double normal_force_sum(const Sim& sim) {
  const auto& report = sim.report();
  EXPECT_TRUE(report.forces.has_value());
  if (!report.forces) return 0.0;
  const auto& set = sim.contacts().set;
  double sum = 0.0;
  for (std::size_t i = 0; i < set.active_contacts.size(); ++i) {
    sum += report.forces->first[i].dot(set.contacts[set.active_contacts[i].contact_index].normal);
  }
  return sum;
}

TEST(ContactPhysics, DroppedBoxComesToRestOnThePlane) {
  Sim sim(box_on_ground(0.5f));
  sim.step(600);  // 3 s
  const auto pose = sim.pose("box");
  EXPECT_LT(speed(sim.velocity("box")), 1e-3);
  // The soft default contact lets the box sink a little, never through.
  EXPECT_LT(pose.position.z(), kHalf + 1e-4f);
  EXPECT_GT(pose.position.z(), kHalf - 5e-3f);
  EXPECT_NEAR(pose.position.x(), 0.0f, 1e-3f);
  EXPECT_GT(std::abs(pose.rotation.w()), 0.9999f);  // still upright
  EXPECT_EQ(sim.contacts().set.active_contacts.size(), 4u);
}

TEST(ContactPhysics, NormalForcesSumToTheWeightAtRest) {
  Sim sim(box_on_ground(kHalf));
  sim.contact_model().report_flags.contact_forces = true;
  sim.step(400);
  EXPECT_NEAR(normal_force_sum(sim), kBoxMass * 9.81, 0.01 * kBoxMass * 9.81);
  // A resting box on a level plane needs no friction: the torques are zero.
  for (const auto& torque : sim.report().forces->second) EXPECT_EQ(torque, Eigen::Vector3f::Zero());
}

TEST(ContactPhysics, StackOfFiveBoxesStandsForTenSeconds) {
  vsd::World world;
  world.hierarchy.geoms = {ground()};
  for (int k = 0; k < 5; ++k) {
    world.hierarchy.bodies.push_back(free_body("box" + std::to_string(k), geometry(ShapeType::Box, {kHalf, kHalf, kHalf}),
                                               {0.0f, 0.0f, kHalf + 2.0f * kHalf * static_cast<float>(k) + 1e-3f * k}));
  }
  world.simulate_option.timestep = 0.005f;
  Sim sim(world);
  sim.contact_model().report_flags.contact_forces = true;
  sim.step(2000);  // 10 s
  for (int k = 0; k < 5; ++k) {
    const std::string name = "box" + std::to_string(k);
    const auto pose = sim.pose(name);
    EXPECT_NEAR(pose.position.z(), kHalf * (1 + 2 * k), 0.01f) << name;
    EXPECT_LT(Eigen::Vector2f(pose.position.x(), pose.position.y()).norm(), 0.01f) << name;
    EXPECT_GT(std::abs(pose.rotation.w()), 0.999f) << name;
    // Standing, not falling: the upper boxes keep a slight rocking of a few mm/s.
    EXPECT_LT(speed(sim.velocity(name)), 5e-2) << name;
  }
  // The ground carries the whole stack: the contacts with collider 0 (the plane).
  const auto& set = sim.contacts().set;
  double ground_force = 0.0;
  for (std::size_t i = 0; i < set.active_contacts.size(); ++i) {
    const auto& c = set.contacts[set.active_contacts[i].contact_index];
    if (c.collider_a == 0) ground_force += sim.report().forces->first[i].dot(c.normal);
  }
  EXPECT_NEAR(ground_force, 5 * kBoxMass * 9.81, 0.01 * 5 * kBoxMass * 9.81);
}

TEST(ContactPhysics, SphereRollsDownASlope) {
  const double slope = 20.0;
  const float radius = 0.1f;
  vsd::World world;
  world.hierarchy.geoms = {ground()};
  world.hierarchy.bodies = {free_body("ball", geometry(ShapeType::Sphere, {radius, 0, 0}), {0.0f, 0.0f, radius})};
  world.simulate_option.gravity = tilted_gravity(slope);
  world.simulate_option.timestep = 0.005f;
  Sim sim(world);
  sim.step(200);  // 1 s
  const double t = 200 * 0.005;
  // Rolling without slipping: a = (5/7) g sin θ for a solid sphere.
  const double a = 5.0 / 7.0 * 9.81 * std::sin(slope * M_PI / 180.0);
  const auto v = sim.velocity("ball");
  EXPECT_NEAR(v[3], a * t, 0.05 * a * t);
  EXPECT_NEAR(v[1], v[3] / radius, 0.05 * v[3] / radius);  // ω_y = v_x / r: no slip
  EXPECT_NEAR(sim.pose("ball").position.z(), radius, 5e-3);
}

TEST(ContactPhysics, UprightCapsuleStandsOnItsCap) {
  // The scene's shape axis is Z: a capsule with no rotation stands on its end.
  const float radius = 0.05f, half_height = 0.2f;
  vsd::World world;
  world.hierarchy.geoms = {ground()};
  world.hierarchy.bodies = {
      free_body("capsule", geometry(ShapeType::Capsule, {radius, half_height, 0}), {0.0f, 0.0f, 0.3f})};
  world.simulate_option.timestep = 0.005f;
  Sim sim(world);
  sim.step(200);
  const auto pose = sim.pose("capsule");
  EXPECT_NEAR(pose.position.z(), half_height + radius, 5e-3f);
  EXPECT_GT(std::abs(pose.rotation.w()), 0.9999f);
  ASSERT_FALSE(sim.contacts().set.contacts.empty());
  // A capsule–plane pair keeps slot ids.
  for (std::size_t i = 0; i < sim.contacts().set.contacts.size(); ++i) {
    EXPECT_EQ(sim.contacts().set.contacts[i].feature_id, i);
  }
}

TEST(ContactPhysics, BoxOnSlopeSlidesOnlyAboveArctanMu) {
  const double mu = 0.5;
  const double threshold = std::atan(mu) * 180.0 / M_PI;  // 26.57°
  struct Case {
    double slope;
    bool slides;
  };
  for (const Case& c : {Case{threshold - 5.0, false}, Case{threshold - 1.0, false}, Case{threshold + 5.0, true}}) {
    Sim sim(box_on_ground(kHalf, tilted_gravity(c.slope), static_cast<float>(mu)));
    sim.step(200);  // settle and start: 1 s
    const double start = sim.pose("box").position.x();
    sim.step(200);
    const double travelled = sim.pose("box").position.x() - start;
    if (!c.slides) {
      EXPECT_LT(std::abs(travelled), 2e-3) << c.slope;
      continue;
    }
    // Sliding: a = g (sin θ − μ cos θ); from t = 1 s to 2 s the box covers a (2² − 1²)/2.
    const double th = c.slope * M_PI / 180.0;
    const double a = 9.81 * (std::sin(th) - mu * std::cos(th));
    EXPECT_NEAR(travelled, 1.5 * a, 0.1 * 1.5 * a) << c.slope;
  }
}

TEST(ContactPhysics, RollingFrictionHoldsABallOnASlopeBelowItsThreshold) {
  // Rolling friction bounds the torque about the contact by μ_r N: the ball stays
  // while m g r sin θ ≤ μ_r m g cos θ (tan θ ≤ μ_r / r = 0.5 here, 26.6°) and above
  // it rolls with a = 5/7 g (sin θ − (μ_r / r) cos θ). Torsional friction (condim 4)
  // and none (3) leave rolling alone: a = 5/7 g sin θ. Contacts of 3, 4 and 6 rows.
  const float radius = 0.1f, rolling = 0.05f;
  struct Case {
    std::uint8_t condim;
    double slope;
    bool rolls;
  };
  for (const Case& c : {Case{3, 20.0, true}, Case{4, 20.0, true}, Case{6, 20.0, false}, Case{6, 35.0, true}}) {
    Geometry ball = geometry(ShapeType::Sphere, {radius, 0, 0});
    Geometry floor = ground();
    for (Geometry* g : {&ball, &floor}) {
      g->physics_material.friction = {1.0f, 0.05f, c.condim == 6 ? rolling : 0.0f};
      g->physics_material.condim = c.condim;
    }
    vsd::World world;
    world.hierarchy.geoms = {floor};
    world.hierarchy.bodies = {free_body("ball", ball, {0.0f, 0.0f, radius})};
    world.simulate_option.gravity = tilted_gravity(c.slope);
    world.simulate_option.timestep = 0.005f;
    Sim sim(world);
    sim.step(200);  // settle and start: 1 s
    const double start = sim.pose("ball").position.x();
    sim.step(200);
    const double travelled = sim.pose("ball").position.x() - start;
    if (!c.rolls) {
      EXPECT_LT(std::abs(travelled), 2e-3) << int(c.condim) << " " << c.slope;
      continue;
    }
    const double th = c.slope * M_PI / 180.0;
    const double resisted = c.condim == 6 ? rolling / radius * std::cos(th) : 0.0;
    const double a = 5.0 / 7.0 * 9.81 * (std::sin(th) - resisted);
    // From t = 1 s to 2 s the ball covers a (2² − 1²)/2.
    EXPECT_NEAR(travelled, 1.5 * a, 0.1 * 1.5 * a) << int(c.condim) << " " << c.slope;
  }
}

TEST(ContactPhysics, WarmStartsFromTheSecondStep) {
  // Placed flat and pressed in by a millimetre, the box rests on its face from
  // step 1: the same four corner features persist from step to step, so step 2
  // already starts from step 1's impulses.
  Sim sim(box_on_ground(kHalf - 0.001f));
  sim.step();
  ASSERT_EQ(sim.contacts().set.active_contacts.size(), 4u);
  EXPECT_FALSE(sim.contacts().set.solved_impulses.empty());
  // Steps 2 to 6, then five steps after 50 more of resting.
  for (int i = 0; i < 10; ++i) {
    if (i == 5) sim.step(50);
    const auto previous = sim.contacts().set.solved_impulses;
    sim.step();
    const auto& set = sim.contacts().set;
    ASSERT_EQ(set.active_contacts.size(), 4u);
    // Every row of this step found its feature's impulse from the last step.
    for (const auto& [key, impulse] : set.solved_impulses) {
      EXPECT_TRUE(previous.contains(key)) << std::get<2>(key) << " " << std::get<3>(key);
    }
    // The rows started from those impulses: the thread's scratch still holds the
    // step's row buffer.
    auto scratch = tarvensim_core::data::PipelineData::take(tarven_utils::mem::MEM_POOL(), sim.model);
    const auto& rows = scratch->ensure<tarvensim_collision::low::data::ContactPipelineData>().contact_rows;
    const auto& buffer =
        scratch->ensure<tarvensim_core::pipeline::constraints::ConstraintData>().unilateral_buffer;
    ASSERT_EQ(rows.size(), 4u * 3u);  // a normal and two friction rows per corner
    for (const auto& row : rows) {
      const auto& contact = set.contacts[set.active_contacts[row.active_index].contact_index];
      const auto key = tarvensim_collision::low::data::solved_impulse_key(contact, row.local_axis);
      ASSERT_TRUE(previous.contains(key));
      EXPECT_EQ(buffer.initial_impulses.at(row.row), previous.at(key));
      if (row.local_axis == 0) {
        EXPECT_GT(previous.at(key), 0.0f);
      }
    }
  }
}

TEST(ContactPhysics, ALoneContactsRowsKeepTheirSolvedImpulsesByKey) {
  // A ball resting on the ground has one contact, whose rows (a normal, two friction
  // directions) are handed back as they come: each row's key holds that row's impulse,
  // and the next step's rows start from it.
  vsd::World world = box_on_ground(kHalf);
  world.hierarchy.bodies = {free_body("ball", geometry(ShapeType::Sphere, {kHalf, 0, 0}), {0.0f, 0.0f, kHalf})};
  Sim sim(world);
  sim.step(400);  // two seconds: settled
  for (int i = 0; i < 3; ++i) {
    const auto previous = sim.contacts().set.solved_impulses;
    sim.step();
    const auto& set = sim.contacts().set;
    ASSERT_EQ(set.active_contacts.size(), 1u);
    auto scratch = tarvensim_core::data::PipelineData::take(tarven_utils::mem::MEM_POOL(), sim.model);
    const auto& pipeline = scratch->ensure<tarvensim_collision::low::data::ContactPipelineData>();
    const auto& buffer =
        scratch->ensure<tarvensim_core::pipeline::constraints::ConstraintData>().unilateral_buffer;
    ASSERT_EQ(pipeline.contact_rows.size(), 3u);
    ASSERT_EQ(pipeline.row_impulses.size(), 3u);
    ASSERT_EQ(set.solved_impulses.size(), 3u);
    for (std::size_t r = 0; r < pipeline.contact_rows.size(); ++r) {
      const auto& row = pipeline.contact_rows[r];
      EXPECT_EQ(row.local_axis, r);
      const auto& contact = set.contacts[set.active_contacts[row.active_index].contact_index];
      const auto key = tarvensim_collision::low::data::solved_impulse_key(contact, row.local_axis);
      ASSERT_TRUE(set.solved_impulses.contains(key));
      EXPECT_EQ(set.solved_impulses.at(key), pipeline.row_impulses[r]);
      EXPECT_EQ(buffer.initial_impulses.at(row.row), previous.at(key));
    }
    // The normal row carries the ball's weight over the step: m g h.
    const double mass = 1000.0 * 4.0 / 3.0 * M_PI * kHalf * kHalf * kHalf;
    EXPECT_NEAR(pipeline.row_impulses[0], mass * 9.81 * 0.005, 1e-3 * mass * 9.81 * 0.005);
  }
}

TEST(ContactPhysics, EveryRowOfAHeapStartsFromItsKeysLastImpulseAsContactsComeAndGo) {
  // Boxes, spheres and capsules dropped in a heap: their contacts come in detection
  // order (shape pair by shape pair), not in key order, and appear as the bodies land,
  // vanish while gravity points up and come back as they fall again. Every step, each
  // row starts from the impulse the last step stored under its key, or from 0.
  vsd::World world;
  world.hierarchy.geoms = {ground()};
  const std::array<Geometry, 3> shapes{geometry(ShapeType::Box, {kHalf, kHalf, kHalf}),
                                       geometry(ShapeType::Sphere, {kHalf, 0.0f, 0.0f}),
                                       geometry(ShapeType::Capsule, {0.5f * kHalf, kHalf, 0.0f})};
  for (int k = 0; k < 18; ++k) {
    const Eigen::Vector3f at(0.15f * static_cast<float>(k % 3), 0.15f * static_cast<float>((k / 3) % 3),
                             kHalf + 0.25f * static_cast<float>(k / 9) + 0.01f * static_cast<float>(k));
    world.hierarchy.bodies.push_back(free_body("body" + std::to_string(k), shapes[k % 3], at));
  }
  world.simulate_option.timestep = 0.005f;
  Sim sim(world);
  auto& options = *sim.model.store_mut().try_get_mut<tarvensim_core::model::options::Options>();
  std::size_t started = 0, fresh = 0, out_of_key_order = 0;
  for (int i = 0; i < 400; ++i) {
    // Up for a tenth of a second from 1 s, then down again.
    options.gravity = Eigen::Vector3f(0.0f, 0.0f, i >= 200 && i < 220 ? 9.81f : -9.81f);
    const auto previous = sim.contacts().set.solved_impulses;
    sim.step();
    const auto& set = sim.contacts().set;
    auto scratch = tarvensim_core::data::PipelineData::take(tarven_utils::mem::MEM_POOL(), sim.model);
    const auto& rows = scratch->ensure<tarvensim_collision::low::data::ContactPipelineData>().contact_rows;
    const auto& buffer = scratch->ensure<tarvensim_core::pipeline::constraints::ConstraintData>().unilateral_buffer;
    bool ascending = true;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const auto& row = rows[r];
      const auto& contact = set.contacts[set.active_contacts[row.active_index].contact_index];
      const auto key = tarvensim_collision::low::data::solved_impulse_key(contact, row.local_axis);
      const bool stored = previous.contains(key);
      ASSERT_EQ(buffer.initial_impulses.at(row.row), stored ? previous.at(key) : 0.0f) << i;
      ++(stored ? started : fresh);
      if (r > 0) {
        const auto& before = set.contacts[set.active_contacts[rows[r - 1].active_index].contact_index];
        ascending &= tarvensim_collision::low::data::solved_impulse_key(before, rows[r - 1].local_axis) < key;
      }
    }
    out_of_key_order += !ascending && previous.size() >= 64;
  }
  EXPECT_GT(started, 10000u);
  EXPECT_GT(fresh, 100u);
  EXPECT_GT(out_of_key_order, 100u);
}

TEST(ContactPhysics, DisabledContactsClearContactsAndKeepImpulses) {
  vsd::World world = box_on_ground(kHalf - 0.01f);  // interpenetrating
  Sim sim(world);
  sim.contact_model().report_flags.contact_forces = true;
  sim.contact_model().report_flags.contacting_geoms = true;
  sim.step();
  ASSERT_FALSE(sim.contacts().set.contacts.empty());
  const auto impulses = sim.contacts().set.solved_impulses;
  auto& options = *sim.model.store_mut().try_get_mut<tarvensim_core::model::options::Options>();
  options.disable_contacts = true;
  sim.step();
  EXPECT_TRUE(sim.contacts().set.contacts.empty());
  EXPECT_TRUE(sim.contacts().set.touching_pairs.empty());
  EXPECT_EQ(sim.contacts().set.solved_impulses, impulses);
  EXPECT_FALSE(sim.report().forces);
  EXPECT_FALSE(sim.report().contacting);
}

TEST(CollisionStage, TouchingPairsFollowABoxOffTheGroundAndBack) {
  // The touching pairs are refilled in place each step: on every step the map
  // holds exactly the pair of this step's contacts, none while the box is in the
  // air (gravity turned upward) and the pair again once it has fallen back.
  Sim sim(box_on_ground(kHalf - 0.001f));
  auto& options = *sim.model.store_mut().try_get_mut<tarvensim_core::model::options::Options>();
  bool left = false;
  bool landed = false;
  for (int i = 0; i < 300; ++i) {
    options.gravity = Eigen::Vector3f(0.0f, 0.0f, i < 60 ? 9.81f : -9.81f);
    sim.step();
    const auto& set = sim.contacts().set;
    if (set.contacts.empty()) {
      EXPECT_TRUE(set.touching_pairs.empty()) << i;
      left = true;
      continue;
    }
    ASSERT_EQ(set.touching_pairs.size(), 1u) << i;
    const auto& pair = set.touching_pairs.begin()->second;
    EXPECT_EQ(pair.first_contact, 0u) << i;
    EXPECT_EQ(pair.count, set.contacts.size()) << i;
    EXPECT_EQ(tarvensim_core::utils::OrderedPair::from({pair.collider_a, pair.collider_b}),
              set.touching_pairs.begin()->first)
        << i;
    landed = left;
  }
  EXPECT_TRUE(left);
  EXPECT_TRUE(landed);
}

TEST(ContactReport, PublishesWhatTheFlagsAsk) {
  Sim sim(box_on_ground(kHalf));
  sim.step();
  EXPECT_FALSE(sim.report().forces);  // default flags: computed, not published
  EXPECT_FALSE(sim.report().contacting);
  sim.contact_model().report_flags.contact_forces = true;
  sim.contact_model().report_flags.contacting_geoms = true;
  sim.step();
  ASSERT_TRUE(sim.report().forces);
  ASSERT_TRUE(sim.report().contacting);
  const auto& set = sim.contacts().set;
  EXPECT_EQ(sim.report().forces->first.size(), set.active_contacts.size());
  EXPECT_EQ(sim.report().contacting->contacts_of(0).size(), set.contacts.size());
  sim.contact_model().report_flags.contact_forces = false;
  sim.step();
  EXPECT_FALSE(sim.report().forces);

  Sim apart(box_on_ground(1.0f));
  apart.contact_model().report_flags.contact_forces = true;
  apart.step();
  ASSERT_TRUE(apart.report().forces);  // present, empty: no contact this step
  EXPECT_TRUE(apart.report().forces->first.empty());
  EXPECT_TRUE(apart.report().forces->second.empty());
}

TEST(ContactModelBuilder, RefusesFrictionModelsItCannotSolve) {
  struct Case {
    std::uint64_t friction_model;
    const char* message;
  };
  for (const Case& c : {Case{1, "Cone Friction model not complete yet!"},
                        Case{6, "Friction model does not allowed more than 5!"}}) {
    vsd::World world = box_on_ground(kHalf);
    world.simulate_option.friction_model = c.friction_model;
    const auto model = compile(world);
    ASSERT_FALSE(model) << c.friction_model;
    EXPECT_EQ(model.error().message(), c.message);
  }
  vsd::World world = box_on_ground(kHalf);
  world.simulate_option.friction_model = 4;
  world.simulate_option.override_contact_margin = 0.02f;
  const auto model = compile(world);
  ASSERT_TRUE(model);
  const auto& contact_model = model->store().get<tarvensim_collision::low::model::ContactModel>();
  EXPECT_EQ(contact_model.friction_kind, tarvensim_collision::low::model::FrictionKind::Pyramid);
  EXPECT_EQ(contact_model.friction_count, 4u);
  EXPECT_EQ(model->store().get<tarvensim_collision::low::model::CollisionOptions>().override_contact_margin, 0.02f);
}

TEST(ContactModelBuilder, ContactsExistAfterAForwardKinematicsPass) {
  Sim sim(box_on_ground(kHalf - 0.005f));
  const auto& graph = sim.model.store().get<tarvensim_hl::pipeline::Pipelines>().forward_kinematics_graph;
  tarvensim_core::pipeline::step_world(graph, sim.model, sim.state);
  EXPECT_EQ(sim.contacts().set.contacts.size(), 4u);
  EXPECT_EQ(sim.contacts().set.touching_pairs.size(), 1u);
}

}  // namespace

namespace {

TEST(CollisionStage, MarginKeepsSpeculativeContacts) {
  struct Case {
    std::optional<float> margin;
    std::size_t contacts;
  };
  for (const Case& c : {Case{std::nullopt, 0}, Case{0.01f, 4}}) {
    vsd::World world = box_on_ground(kHalf + 0.004f);
    world.simulate_option.override_contact_margin = c.margin;
    Sim sim(world);
    const auto& graph = sim.model.store().get<tarvensim_hl::pipeline::Pipelines>().forward_kinematics_graph;
    tarvensim_core::pipeline::step_world(graph, sim.model, sim.state);
    const auto& contacts = sim.contacts().set.contacts;
    ASSERT_EQ(contacts.size(), c.contacts);
    for (const auto& contact : contacts) {
      EXPECT_NEAR(contact.depth, -0.006f, 1e-5f);
      // On the plane's side, moved back half the margin along the normal.
      EXPECT_NEAR(contact.position.z(), -0.005f, 1e-5f);
      EXPECT_TRUE(contact.normal.isApprox(Eigen::Vector3f::UnitZ(), 1e-6f));
    }
  }
}

}  // namespace
