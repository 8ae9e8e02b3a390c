/*
 * Checks which entities a query selects, what it hands out and how change ticks limit it. The
 * tests share a fixture world of four entities with different sets of components, rebuilt for each
 * test. The later tests pass the last and the current run tick by hand, so a change or removal is
 * seen if it falls after the first and not after the second.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/ecs/query.hpp"
#include "app_framework/ecs/removed_components.hpp"

namespace {

using namespace app_framework::ecs;

struct A {
  int v = 0;
};
struct B {
  int v = 0;
};
struct C {};

// Lets the comparisons ignore the order in which a query visits entities.
std::vector<Entity> sorted(std::vector<Entity> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class QueryTest : public ::testing::Test {
protected:
  // Declared first, because the entity members below spawn into it as they are initialised.
  World world;
  Entity ab = world.spawn(A{1}, B{10});
  Entity a = world.spawn(A{2});
  Entity bc = world.spawn(B{30}, C{});
  Entity none = world.spawn();
};

TEST_F(QueryTest, WithWithoutAndDataTermsSelectTheRightEntities) {
  EXPECT_EQ(sorted(query<A>(world).entities()), (std::vector<Entity>{ab, a}));
  EXPECT_EQ(sorted(query<std::tuple<A, B>>(world).entities()), (std::vector<Entity>{ab}));
  EXPECT_EQ(sorted(query<Entity, With<B>>(world).entities()), (std::vector<Entity>{ab, bc}));
  EXPECT_EQ(sorted(query<Entity, Without<A>>(world).entities()), (std::vector<Entity>{bc, none}));
  EXPECT_EQ(sorted(query<Entity, With<B>, Without<C>>(world).entities()), (std::vector<Entity>{ab}));
  EXPECT_EQ((query<Entity, With<int>>(world).count()), 0u) << "a type never stored matches nothing";
}

TEST_F(QueryTest, MaybeFetchesPresentValuesAndNullOtherwise) {
  int sum = 0, missing = 0;
  query<std::tuple<A, Maybe<B>>>(world).for_each([&](const A& va, const B* vb) {
    sum += va.v + (vb ? vb->v : 0);
    missing += vb == nullptr;
  });
  // ab gives 1 + 10 and a gives 2 + 0; bc has no A and is skipped.
  EXPECT_EQ(sum, 13);
  EXPECT_EQ(missing, 1);
}

TEST_F(QueryTest, GetAndSingle) {
  EXPECT_EQ(std::get<0>(*query<A>(world).get(a)).v, 2);
  EXPECT_FALSE(query<A>(world).get(bc).has_value());
  EXPECT_EQ(std::get<0>(query<A, With<B>>(world).single()).v, 1);
  // Two entities match here and none in the next line; single faults in both cases.
  EXPECT_THROW(query<A>(world).single(), tarven_utils::Fault);
  EXPECT_THROW((query<A, With<C>>(world).single()), tarven_utils::Fault);
}

TEST_F(QueryTest, AddedAndChangedFiltersJudgeAgainstTheRunTicks) {
  const Tick before = world.change_tick();
  // Moves the tick past before, so the spawn below falls inside the run while the fixture's
  // entities stay outside it.
  world.increment_change_tick();
  const Entity late = world.spawn(A{7});
  world.increment_change_tick();
  (*world.get_mut<A>(a))->v = 3;
  const Tick now = world.change_tick();
  Query<Entity, Added<A>> added(world, before, now);
  Query<Entity, Changed<A>> changed(world, before, now);
  EXPECT_EQ(sorted(added.entities()), (std::vector<Entity>{late}));
  // An added component counts as changed too.
  EXPECT_EQ(sorted(changed.entities()), sorted(std::vector<Entity>{a, late}));
  Query<Entity, Changed<A>> next_run(world, now, now + 1);
  EXPECT_EQ(next_run.count(), 0u) << "seen once";
}

TEST_F(QueryTest, MutThroughAQueryStampsTheRunTick) {
  // Writes are stamped with the query's own run tick, 42, whatever the world's tick is.
  Query<Mut<A>> writer(world, 0, 42);
  writer.for_each([](Mut<A> m) { m->v += 1; });
  EXPECT_EQ(world.storage<A>()->ticks(a)->changed, 42u);
  EXPECT_EQ(world.get<A>(a)->v, 3);
  Query<Ref<A>> reader(world, 41, 42);
  reader.for_each([](Ref<A> r) { EXPECT_TRUE(r.is_changed()); });
}

TEST_F(QueryTest, RemovedComponentsAreReadOnceAndForgottenAfterTwoFrames) {
  const Tick first_run = world.change_tick();
  world.increment_change_tick();
  world.remove<A>(a);
  // Despawning counts as removing the entity's components, so ab shows up for both A and B.
  world.despawn(ab);
  const Tick second_run = world.change_tick() + 1;
  EXPECT_EQ(sorted(RemovedComponents<A>(world, first_run, second_run).read()), sorted(std::vector<Entity>{a, ab}));
  EXPECT_TRUE(RemovedComponents<A>(world, second_run, second_run + 1).read().empty());
  EXPECT_TRUE(RemovedComponents<B>(world, first_run, second_run).read().size() == 1u);
  world.clear_trackers();
  // A last run of 0 lets the earlier ticks through, so how long removals are kept is the one thing
  // tested.
  EXPECT_EQ(RemovedComponents<A>(world, 0, second_run).read().size(), 2u) << "kept through the next frame";
  world.clear_trackers();
  EXPECT_TRUE(RemovedComponents<A>(world, 0, second_run).read().empty());
}

}  // namespace
