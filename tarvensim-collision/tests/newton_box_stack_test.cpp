// A model compiled with the primal Newton solver: a stack of boxes comes to rest
// and the ground carries its weight, with the dense and the sparse factorisation.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "contact_world.hpp"

namespace newton_box_stack_test {

namespace {

using namespace contact_world;

constexpr float kHalf = 0.1f;                                      // box half extent
constexpr double kBoxMass = 1000.0 * 8.0 * kHalf * kHalf * kHalf;  // density × volume
constexpr int kBoxes = 3;

vsd::World newton_stack() {
  vsd::World world;
  world.hierarchy.geoms = {ground()};
  for (int k = 0; k < kBoxes; ++k) {
    world.hierarchy.bodies.push_back(free_body("box" + std::to_string(k),
                                               geometry(ShapeType::Box, {kHalf, kHalf, kHalf}),
                                               {0.0f, 0.0f, kHalf + 2.0f * kHalf * static_cast<float>(k) + 0.01f}));
  }
  world.simulate_option.timestep = 0.005f;
  world.simulate_option.solver_type = vsd::physics::SolverType::Newton;
  world.simulate_option.constraint_solver_iterations = 50;
  world.simulate_option.constraint_solver_tolerance = 1e-6f;
  return world;
}

TEST(NewtonBoxStack, StackComesToRestOnTheGround) {
  for (const char* backend : {"dense", "sparse"}) {
    SCOPED_TRACE(backend);
    ::setenv("TARVENSIM_SOLVER_BACKEND", backend, 1);
    Sim sim(newton_stack());
    sim.contact_model().report_flags.contact_forces = true;
    sim.step(600);  // 3 s: dropped from 1 cm, settled
    for (int k = 0; k < kBoxes; ++k) {
      const std::string name = "box" + std::to_string(k);
      const auto pose = sim.pose(name);
      const auto& v = sim.velocity(name);
      EXPECT_NEAR(pose.position.z(), kHalf * static_cast<float>(1 + 2 * k), 0.01f) << name;
      EXPECT_LT(Eigen::Vector2f(pose.position.x(), pose.position.y()).norm(), 0.01f) << name;
      EXPECT_GT(std::abs(pose.rotation.w()), 0.999f) << name;
      EXPECT_LT(Eigen::Vector3d(v[3], v[4], v[5]).norm(), 1e-2) << name;
      EXPECT_LT(Eigen::Vector3d(v[0], v[1], v[2]).norm(), 1e-1) << name;
    }
    // At rest the ground carries the whole stack.
    const auto& set = sim.contacts().set;
    double ground_force = 0.0;
    for (std::size_t i = 0; i < set.active_contacts.size(); ++i) {
      const auto& c = set.contacts[set.active_contacts[i].contact_index];
      if (c.collider_a == 0) ground_force += sim.report().forces->first[i].dot(c.normal);
    }
    EXPECT_NEAR(ground_force, kBoxes * kBoxMass * 9.81, 0.02 * kBoxes * kBoxMass * 9.81);
    ::unsetenv("TARVENSIM_SOLVER_BACKEND");
  }
}

}  // namespace

}  // namespace newton_box_stack_test
