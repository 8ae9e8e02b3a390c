// A rope of 400 hinged links: its joint-space inertia is too ill-conditioned for single
// precision (the pivot of a row n links from the tip keeps about 3/n³ of its diagonal),
// so its block is factorised again in double precision, and the rope swings as a rope.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "step_fixtures.hpp"

namespace long_chain {

using namespace step_fixtures;

constexpr int kLinks = 400;
constexpr float kMass = 0.01f;     // 10 g a link
constexpr float kSpacing = 0.02f;  // 2 cm apart
constexpr float kTilt = 0.3f;      // the first link's angle off the vertical

/// A sphere of 1 cm radius: 2/5 m r² about each axis.
constexpr float kSphereInertia = 0.4f * kMass * 0.01f * 0.01f;

/// Hinges about y, kSpacing apart along the parent's x, each carrying a sphere at its own
/// joint (the first one's at the pivot); q = 0 points a link along its parent's x, q = π/2
/// straight down from it.
LowPhySceneBuilder rope_scene() {
  LowPhySceneBuilder builder{Options{}};
  std::uint64_t parent = 0;
  for (int k = 0; k < kLinks; ++k) {
    LinkDesc link = joint_link(LowJointKind::Hinge, parent,
                               dynamics_fixtures::body(kMass, {0, 0, 0}, Eigen::Vector3f::Constant(kSphereInertia)),
                               Eigen::Vector3f::UnitY());
    if (k > 0) link.joint_frame = low_scene_fixtures::offset_frame({kSpacing, 0, 0});
    parent = builder.add_link(link);
  }
  return finished(std::move(builder));
}

/// The rope straight, kTilt off the vertical.
SteppedWorld tilted_rope(float h) {
  SteppedWorld sim(scene_model(rope_scene(), options_for(kSolverCases[0], h)));
  sim.dof().dof_pos[0] = std::numbers::pi_v<float> / 2 - kTilt;
  return sim;
}

/// Kinetic and potential energy of the spheres: link k turns at ω_k = Σ_{j ≤ k} q̇_j, at
/// θ_k = Σ_{j ≤ k} q_j from the x axis, and its sphere sits at joint k, at
/// Σ_{i < k} d (cos θ_i, −sin θ_i) in the x–z plane.
struct Energy {
  double kinetic = 0;
  double potential = 0;
  double total() const { return kinetic + potential; }
};

Energy rope_energy(SteppedWorld& sim) {
  const auto& q = sim.dof().dof_pos;
  const auto& v = sim.dof().dof_vel;
  double theta = 0, omega = 0, z = 0, vx = 0, vz = 0;
  Energy energy;
  for (std::size_t k = 0; k < q.size(); ++k) {
    theta += q[k];
    omega += v[k];
    energy.kinetic += 0.5 * kMass * (vx * vx + vz * vz) + 0.5 * kSphereInertia * omega * omega;
    energy.potential += kMass * step_fixtures::kGravity * z;
    z -= kSpacing * std::sin(theta);
    vx -= kSpacing * omega * std::sin(theta);
    vz -= kSpacing * omega * std::cos(theta);
  }
  return energy;
}

class LongChain : public ::testing::TestWithParam<const char*> {
protected:
  ScopedBackend backend_{GetParam()};
};

// The dense backend solves H·a = f − c with the block's factor (the island has no rows);
// the sparse one forms the free velocity (H + Δ)⁻¹·(H·v + dt·(f − c)), as an island with
// rows does. At a time step fine enough for the rope's fastest modes both keep its energy.
INSTANTIATE_TEST_SUITE_P(Backends, LongChain, ::testing::Values("dense", "sparse"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(LongChain, ARopeOf400LinksKeepsItsEnergyAndSwings) {
  SteppedWorld sim = tilted_rope(0.001f);
  const double e0 = rope_energy(sim).total();
  // What the tilt stored: the energy above the rope hanging straight down.
  const double hanging = -kMass * step_fixtures::kGravity * kSpacing * kLinks * (kLinks - 1) / 2.0;
  const double stored = e0 - hanging;
  double largest_drift = 0, largest_kinetic = 0;
  for (int n = 0; n < 1000; ++n) {
    sim.step();
    const Energy e = rope_energy(sim);
    largest_drift = std::max(largest_drift, std::fabs(e.total() - e0));
    largest_kinetic = std::max(largest_kinetic, e.kinetic);
  }
  EXPECT_LT(largest_drift, 0.02 * stored);
  EXPECT_GT(largest_kinetic, 0.25 * stored);  // it swung: the tilt's energy went into motion
}

}  // namespace long_chain
