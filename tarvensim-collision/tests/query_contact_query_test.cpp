// Contact queries over a stepped world: which geometries touch, how many contacts
// there are, and the touching geometries of one geometry.

#include <gtest/gtest.h>

#include "contact_world.hpp"
#include "tarvensim_collision/query/contact_query.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace query_contact_query_test {

namespace {

using namespace contact_world;
using tarvensim_collision::query::ContactQuery;
using tarvensim_collision::query::QueryError;

constexpr float kHalf = 0.1f;

/// Geometries: 0 the ground; 1 box "a" on the ground; 2 box "b" on "a" (both
/// sinking 1 mm); 3 a sphere without colliders inside "b"; 4 a sphere far away.
vsd::World stack() {
  vsd::World world;
  world.hierarchy.geoms = {ground()};
  auto b = free_body("b", geometry(ShapeType::Box, {kHalf, kHalf, kHalf}), {0, 0, 3 * kHalf - 0.002f});
  Geometry ghost = geometry(ShapeType::Sphere, {0.05f, 0, 0});
  ghost.collision_mask = {0, 0};
  b.link.geoms.push_back(ghost);
  world.hierarchy.bodies = {free_body("a", geometry(ShapeType::Box, {kHalf, kHalf, kHalf}), {0, 0, kHalf - 0.001f}),
                            std::move(b), free_body("far", geometry(ShapeType::Sphere, {0.1f, 0, 0}), {5, 5, 1})};
  return world;
}

struct SteppedStack : ::testing::Test {
  SteppedStack() : sim(stack()) {}
  ContactQuery query() const {
    return ContactQuery(sim.model.store().get<tarvensim_hl::model::apparent::ApparentModel>(), sim.state);
  }
  Sim sim;
};

TEST_F(SteppedStack, IsCollidingAnswersForEitherOrder) {
  sim.step();
  struct Case {
    std::uint64_t a, b;
    bool expected;
  };
  const Case cases[] = {{0, 1, true},  {1, 2, true},  {0, 2, false}, {0, 4, false},
                        {2, 3, false}, {3, 4, false}, {3, 3, false}};  // 3 has no collider
  for (const Case& c : cases) {
    for (const auto& [x, y] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
      const auto answer = query().is_colliding(x, y);
      ASSERT_TRUE(answer.has_value()) << x << " " << y << ": " << answer.error().message();
      EXPECT_EQ(*answer, c.expected) << x << " " << y;
    }
  }
}

TEST_F(SteppedStack, IsCollidingRefusesBadIndicesBeforeReadingTheWorld) {
  struct Case {
    std::uint64_t a, b;
    QueryError::Kind kind;
    const char* message;
  };
  const Case cases[] = {
      {5, 0, QueryError::Kind::IndexOutOfBounds, "index out of bounds: the len is 5 but the index is 5"},
      {0, 77, QueryError::Kind::IndexOutOfBounds, "index out of bounds: the len is 5 but the index is 77"},
      {1, 1, QueryError::Kind::SameIndices, "OrderedPair cannot have the same indices"},
  };
  sim.state.remove<tarvensim_collision::low::data::ContactData>();  // the checks come first
  for (const Case& c : cases) {
    const auto answer = query().is_colliding(c.a, c.b);
    ASSERT_FALSE(answer.has_value()) << c.a << " " << c.b;
    EXPECT_EQ(answer.error().kind(), c.kind);
    EXPECT_EQ(answer.error().message(), c.message);
  }
}

TEST_F(SteppedStack, NumContactsCountsTheContactPointsOfTheLastStep) {
  EXPECT_EQ(query().num_contacts(), 0u);
  sim.step();
  EXPECT_EQ(query().num_contacts(), sim.contacts().set.contacts.size());
  EXPECT_EQ(query().num_contacts(), 8u);  // four corners on the ground, four between the boxes
}

TEST_F(SteppedStack, ContactingGeomsFollowTheReport) {
  sim.step();
  std::unordered_set<std::uint64_t> out{42};
  ASSERT_TRUE(query().collect_contacting_geoms(1, out).has_value());
  EXPECT_TRUE(out.empty());  // report off: nothing, though contacts exist

  sim.contact_model().report_flags.contacting_geoms = true;
  sim.step();
  struct Case {
    std::uint64_t geom;
    std::unordered_set<std::uint64_t> expected;
  };
  // "a" touches the ground at four corners and "b" at four: each listed once.
  const Case cases[] = {{0, {1}}, {1, {0, 2}}, {2, {1}}, {3, {}}, {4, {}}};
  for (const Case& c : cases) {
    out = {42};
    ASSERT_TRUE(query().collect_contacting_geoms(c.geom, out).has_value());
    EXPECT_EQ(out, c.expected) << c.geom;
  }

  out = {42};
  const auto refused = query().collect_contacting_geoms(5, out);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "index out of bounds: the len is 5 but the index is 5");
  EXPECT_EQ(out, (std::unordered_set<std::uint64_t>{42}));  // left as it was
}

}  // namespace

}  // namespace query_contact_query_test
