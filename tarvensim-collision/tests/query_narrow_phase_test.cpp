// The narrow phase over caller-given pairs and transforms, outside any step.

#include <gtest/gtest.h>

#include "contact_world.hpp"
#include "tarvensim_collision/query/narrow_phase_query.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"

namespace {

using namespace contact_world;
using tarvensim_collision::query::NarrowPhaseQuery;
using tarvensim_core::utils::OrderedPair;
using Pairs = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

/// Colliders: 0 the ground, 1 a ball of radius 0.1, 2 an arm and 3 its hand (a
/// hinged child link) overlapping the arm, both far above the ground.
vsd::World scene() {
  vsd::World world;
  world.hierarchy.geoms = {ground()};
  auto arm = free_body("arm", geometry(ShapeType::Box, {0.1f, 0.05f, 0.05f}), {0, 0, 3});
  arm.link.children.push_back(hinged_box("hand", {0.15f, 0, 0}, {0.1f, 0.05f, 0.05f}));
  // The order here fixes the collider numbers the tests use: the ground comes from the world's
  // geoms as 0, then the ball is 1, the arm 2 and its child hand 3. Adding or reordering a body
  // shifts the literal pairs in the cases below.
  world.hierarchy.bodies = {free_body("ball", geometry(ShapeType::Sphere, {0.1f, 0, 0}), {2, 0, 1}), arm};
  return world;
}

// Each test gets a fresh fixture, so a moved ball or a contact left in the query never reaches the
// next test.
struct NarrowPhase : ::testing::Test {
  NarrowPhase() : sim(scene()) {
    // Running the forward kinematics graph alone fills the global transforms without a full step.
    // The copy taken from them is what the tests edit, so moving the ball leaves the simulation's
    // state as it was.
    const auto& graph = sim.model.store().get<tarvensim_hl::pipeline::Pipelines>().forward_kinematics_graph;
    tarvensim_core::pipeline::step_world(graph, sim.model, sim.state);
    transforms = sim.state.get<tarvensim_core::data::kinematics::GlobalTransforms>().transforms;
  }
  /// Places the ball's centre at height z.
  void ball_at(float z) {
    const auto& scene = sim.model.store().get<tarvensim_core::model::scene::LowPhyScene>();
    // Transforms are indexed by the collider's parent, not by the collider's own number, hence the
    // lookup through the scene.
    transforms.at(scene.colliders.at(1).parent.index).translation = {2, 0, z};
  }
  Sim sim;
  std::vector<velkora_math::spatial::transform::PluckerTransform> transforms;
  NarrowPhaseQuery query;
};

TEST_F(NarrowPhase, ReportsContactsOfThePairsItIsGiven) {
  struct Case {
    const char* name;
    float ball_z;
    Pairs pairs;
    std::optional<OrderedPair> first_pair;
    std::uint64_t num_contacts;
  };
  // One query serves all the cases in turn, so a case expecting no contact after one that found
  // some also shows that results don't pile up. The pair {1, 0} comes back as {0, 1}, and
  // num_pairs counts the pairs given, even those that yield nothing.
  const Case cases[] = {
      {"no pairs", 0.05f, {}, std::nullopt, 0},
      {"ball in the ground", 0.05f, {{1, 0}}, OrderedPair{0, 1}, 1},
      {"ball above the ground", 1.0f, {{0, 1}}, std::nullopt, 0},
      {"one collider twice", 0.05f, {{1, 1}}, std::nullopt, 0},
      {"parent and child", 0.05f, {{2, 3}, {3, 2}}, std::nullopt, 0},
      {"all of them", 0.05f, {{2, 3}, {0, 2}, {1, 0}}, OrderedPair{0, 1}, 1},
  };
  for (const Case& c : cases) {
    ball_at(c.ball_z);
    const auto result = query.compute(sim.model.store(), transforms, c.pairs);
    ASSERT_TRUE(result.has_value()) << c.name;
    EXPECT_EQ(result->first_pair, c.first_pair) << c.name;
    EXPECT_EQ(result->num_contacts, c.num_contacts) << c.name;
    EXPECT_EQ(result->num_pairs, c.pairs.size()) << c.name;
    EXPECT_EQ(result->collision_free, c.num_contacts == 0) << c.name;
    EXPECT_EQ(query.contacts().set.contacts.size(), c.num_contacts) << c.name;
  }
  // The last contact: the ball 5 cm deep in the ground, the normal from the ground up.
  const auto& contact = query.contacts().set.contacts.at(0);
  // Depth is negative in overlap: centre height 0.05 less radius 0.1 gives -0.05.
  EXPECT_NEAR(contact.depth, -0.05f, 1e-5f);
  EXPECT_TRUE(contact.normal.isApprox(Eigen::Vector3f::UnitZ(), 1e-5f));
  EXPECT_TRUE(query.contacts().set.touching_pairs.contains(OrderedPair{0, 1}));

  query.clear();
  EXPECT_TRUE(query.contacts().set.contacts.empty());
  EXPECT_TRUE(query.contacts().set.touching_pairs.empty());
}

TEST_F(NarrowPhase, LeavesTheWorldsContactsAlone) {
  sim.step();
  const auto before = sim.contacts().set.contacts.size();
  ball_at(0.05f);
  // The query has to find a contact here, or the unchanged count below would prove nothing.
  ASSERT_FALSE(query.compute(sim.model.store(), transforms, Pairs{{0, 1}})->collision_free);
  EXPECT_EQ(sim.contacts().set.contacts.size(), before);
}

TEST_F(NarrowPhase, RefusesIndicesBeyondTheScene) {
  struct Case {
    Pairs pairs;
    std::size_t transform_count;
    const char* message;
  };
  const std::size_t nodes = transforms.size();
  // With four colliders, 4 is the first index out of range, and 9 tests the pair's other position.
  // The last case has a valid pair but one transform too few.
  const Case cases[] = {
      {{{0, 4}}, nodes, "index out of bounds: the len is 4 but the index is 4"},
      {{{9, 1}}, nodes, "index out of bounds: the len is 4 but the index is 9"},
      {{{0, 1}}, nodes - 1, nullptr},
  };
  for (const Case& c : cases) {
    const std::span given(transforms.data(), c.transform_count);
    const auto result = query.compute(sim.model.store(), given, c.pairs);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), tarvensim_collision::query::QueryError::Kind::IndexOutOfBounds);
    // A null message marks a case that checks the error kind alone.
    if (c.message != nullptr) {
      EXPECT_EQ(result.error().message(), c.message);
    }
  }
}

}  // namespace
