// Subtree centre of mass, its velocity and the angular momentum about it, on
// hand-built link trees with hand-computed values.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_sensors/builtin/low/subtree.hpp"

namespace {

using namespace tarvensim_sensors::builtin::low;
using tarvensim_core::data::kinematics::GlobalTransforms;
using tarvensim_core::data::kinematics::LinkKinematics;
using tarvensim_core::model::link::LinkInertias;
using tarvensim_core::model::scene::LowPhyScene;
using tarvensim_core::model::subtree::SubtreeModel;
using velkora_math::SymmetricMat3;
using velkora_math::spatial::spatial_inertia::RigidBodyInertia;
using V = Eigen::Vector3f;

/// One link: its parent, mass properties (centre of mass c in link axes, inertia
/// about c), world pose and velocity (link axes, velocity of the link origin).
struct Body {
  std::uint64_t parent;
  float mass;
  V com;
  V inertia_diag;
  Eigen::Matrix3f rotation;  // link axes in world axes
  V origin;
  V omega_local;
  V vel_local;
};

struct Expected {
  std::uint64_t root;
  V com, vel, momentum;
};

struct Case {
  std::string label;
  /// Link 0's own mass properties, which no subtree counts.
  float world_mass;
  std::vector<Body> bodies;  // links 1, 2, ...
  std::vector<Expected> expected;
};

RigidBodyInertia inertia_of(float mass, const V& c, const V& diag) {
  // About the link origin: J = I_c − m [c]× [c]×.
  Eigen::Matrix3f cx;
  cx << 0, -c.z(), c.y(), c.z(), 0, -c.x(), -c.y(), c.x(), 0;
  const Eigen::Matrix3f j = Eigen::Matrix3f(diag.asDiagonal()) - mass * cx * cx;
  return {SymmetricMat3::from_matrix(j), mass, mass * c};
}

Eigen::Matrix3f about_z(float angle) { return Eigen::AngleAxisf(angle, V::UnitZ()).toRotationMatrix(); }

void expect_near(const std::array<float, 3>& got, const V& want, const std::string& what) {
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(std::isfinite(got[k])) << what;
    EXPECT_NEAR(got[k], want[k], 1e-5f) << what << " component " << k;
  }
}

TEST(SubtreeQuantities, MatchHandComputedValues) {
  const Eigen::Matrix3f I = Eigen::Matrix3f::Identity();
  const V zero = V::Zero();
  const Case cases[] = {
      // Mass 2 with its centre 0.1 above the origin, translating along x.
      {"free body",
       0.0f,
       {{0, 2.0f, {0, 0, 0.1f}, {0.1f, 0.1f, 0.1f}, I, {1, 2, 3}, zero, {1, 0, 0}}},
       {{1, {1, 2, 3.1f}, {1, 0, 0}, zero}}},
      // Turned a quarter about z, spinning at 3 rad/s about z through its origin: the
      // centre (0.1, 0, 0) in link axes sits at (0, 0.1, 0) from the origin and moves
      // at ω × r = (−0.3, 0, 0); the spin about it is R I_c Rᵀ ω = (0, 0, 0.3·3).
      {"rotated spinning body",
       0.0f,
       {{0, 2.0f, {0.1f, 0, 0}, {0.1f, 0.2f, 0.3f}, about_z(std::numbers::pi_v<float> / 2), {1, 0, 0}, {0, 0, 3},
         zero}},
       {{1, {1, 0.1f, 0}, {-0.3f, 0, 0}, {0, 0, 0.9f}}}},
      // A massless hub carrying two unit masses at y = ±1 moving at x = ±1: no net
      // motion, angular momentum Σ m x × ẋ = 2 · (0, 0, −1). The scene root's subtree
      // is the same (link 0's own mass 7 is not counted); each arm alone is a
      // translating point mass.
      {"opposite bodies",
       7.0f,
       {{0, 0.0f, zero, zero, I, zero, zero, zero},
        {1, 1.0f, zero, {0.01f, 0.01f, 0.01f}, I, {0, 1, 0}, zero, {1, 0, 0}},
        {1, 1.0f, zero, {0.01f, 0.01f, 0.01f}, I, {0, -1, 0}, zero, {-1, 0, 0}}},
       {{1, zero, zero, {0, 0, -2}}, {0, zero, zero, {0, 0, -2}}, {2, {0, 1, 0}, {1, 0, 0}, zero},
        {3, {0, -1, 0}, {-1, 0, 0}, zero}}},
      // A chain: a spinning disc (mass 1, I_c 0.5 about z) carries a unit point mass
      // 2 along its x axis. Subtree of the disc: centre (1, 0, 0), velocity
      // ω × (1, 0, 0) = (0, 1, 0); momentum about the centre 0.5·1 (spin) +
      // 2 · 1 · 1 (two unit masses at distance 1 moving at 1) = 2.5 about z.
      {"spinning chain",
       0.0f,
       {{0, 1.0f, zero, {0.25f, 0.25f, 0.5f}, I, zero, {0, 0, 1}, zero},
        {1, 1.0f, zero, zero, I, {2, 0, 0}, {0, 0, 1}, {0, 2, 0}}},
       {{1, {1, 0, 0}, {0, 1, 0}, {0, 0, 2.5f}}, {2, {2, 0, 0}, {0, 2, 0}, zero}}},
      // Zero total mass, even with rotational inertia and spin: zeros, never NaN.
      {"massless subtree",
       0.0f,
       {{0, 0.0f, zero, {1, 1, 1}, I, {1, 2, 3}, {0, 0, 5}, {1, 0, 0}}},
       {{1, zero, zero, zero}, {0, zero, zero, zero}}},
  };
  for (const Case& c : cases) {
    const std::size_t n = c.bodies.size() + 1;
    LowPhyScene scene;
    scene.links.resize(n);
    LinkInertias inertias;
    inertias.inertias.push_back(inertia_of(c.world_mass, zero, zero));
    GlobalTransforms transforms;
    transforms.transforms.resize(n);
    LinkKinematics kinematics(n);
    for (std::size_t j = 1; j < n; ++j) {
      const Body& b = c.bodies[j - 1];
      scene.links[j].parent = b.parent;
      inertias.inertias.push_back(inertia_of(b.mass, b.com, b.inertia_diag));
      transforms.transforms[j] = {b.rotation.transpose(), b.origin};
      kinematics.link_velocities[j] = LinkKinematics::MotionVector::from_parts(b.omega_local, b.vel_local);
    }
    const SubtreeModel subtree(scene, inertias);
    tarven_utils::mem::object::ObjectPoolsCell pools;
    const SubtreeInputs inputs{scene, subtree, inertias, transforms, pools};
    const auto centers = SubtreeCenterOfMassComputer(inputs).compute();
    const auto [velocities, momenta] = SubtreeVelComputer(inputs, kinematics, *centers).compute();
    for (const Expected& e : c.expected) {
      const std::string at = c.label + ", root " + std::to_string(e.root);
      expect_near((*centers)[e.root], e.com, at + ": centre");
      expect_near((*velocities)[e.root], e.vel, at + ": velocity");
      expect_near((*momenta)[e.root], e.momentum, at + ": angular momentum");
    }
  }
}

TEST(SubtreeQuantities, LinkWithoutParentIsABrokenScene) {
  LowPhyScene scene;
  scene.links.resize(2);
  const LinkInertias inertias(std::vector<RigidBodyInertia>(2));
  scene.links[1].parent = 0;
  const SubtreeModel subtree(scene, inertias);
  scene.links[1].parent.reset();
  GlobalTransforms transforms;
  transforms.transforms.resize(2);
  tarven_utils::mem::object::ObjectPoolsCell pools;
  const SubtreeInputs inputs{scene, subtree, inertias, transforms, pools};
  try {
    (void)SubtreeCenterOfMassComputer(inputs).compute();
    ADD_FAILURE() << "no fault";
  } catch (const tarven_utils::Fault& f) {
    EXPECT_STREQ(f.what(), "parent must exist");
  }
}

}  // namespace
