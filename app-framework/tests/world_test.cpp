/*
 * Checks how the world keeps entities, components, change ticks and resources. An entity handle
 * pairs a slot with a generation, which is how a stale handle is told from the slot's new owner.
 * The tick tests advance the world's change tick between steps, since two writes within one tick
 * would leave equal stamps.
 */
#include <string>

#include <gtest/gtest.h>

#include "app_framework/ecs/world.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace {

using app_framework::ecs::Entity;
using app_framework::ecs::World;

struct Position {
  float x = 0;
  // set_if_neq needs equality to decide whether a write changes anything.
  bool operator==(const Position&) const = default;
};
struct Score {
  int value = 0;
};

TEST(World, ReusedSlotsTakeTheNextGenerationAndOldHandlesStayDead) {
  World world;
  const Entity first = world.spawn(Position{1});
  // Printed as slot, "v", generation: slot 0 comes back as 0v2 after the despawn.
  EXPECT_EQ(to_string(first), "0v1");
  ASSERT_TRUE(world.despawn(first));
  const Entity second = world.spawn(Position{2});
  EXPECT_EQ(to_string(second), "0v2");
  EXPECT_FALSE(world.is_alive(first));
  EXPECT_EQ(world.get<Position>(first), nullptr);
  EXPECT_EQ(world.get<Position>(second)->x, 2);
  EXPECT_EQ(world.entity_count(), 1u);
}

TEST(World, DespawningAGoneEntityWarnsAndChangesNothing) {
  World world;
  const Entity gone = world.spawn();
  const Entity kept = world.spawn(Position{3});
  world.despawn(gone);
  // Capturing starts after the first, valid despawn, so the text checked comes from the repeated
  // one.
  tarven_log_testing::LogCapture log;
  EXPECT_FALSE(world.despawn(gone));
  EXPECT_NE(log.text().find("app_framework::ecs::world|warning|Could not despawn entity 0v1 because it does not "
                            "exist in this World."),
            std::string::npos)
      << log.text();
  EXPECT_EQ(world.get<Position>(kept)->x, 3);
}

TEST(World, InsertIntoAGoneEntityFaults) {
  World world;
  const Entity gone = world.spawn();
  world.despawn(gone);
  EXPECT_THROW(world.insert(gone, Score{1}), tarven_utils::Fault);
}

TEST(World, RemovalKeepsTheOtherValuesReachable) {
  World world;
  const Entity a = world.spawn(Score{1});
  const Entity b = world.spawn(Score{2});
  const Entity c = world.spawn(Score{3});
  // Removes the first of three values, so b and c must still resolve to their own values however
  // the storage closes the gap.
  EXPECT_TRUE(world.remove<Score>(a));
  EXPECT_FALSE(world.remove<Score>(a));
  EXPECT_EQ(world.get<Score>(b)->value, 2);
  EXPECT_EQ(world.get<Score>(c)->value, 3);
  EXPECT_EQ(world.storage<Score>()->size(), 2u);
}

TEST(World, MutableAccessMarksChangedAndSetIfNeqOnlyOnADifferentValue) {
  World world;
  const Entity e = world.spawn(Position{1});
  // Looks the tick up afresh on each call, so it reflects the latest access.
  const auto stamp = [&] { return world.storage<Position>()->ticks(e)->changed; };
  const auto added = stamp();
  world.increment_change_tick();
  world.get_mut<Position>(e)->read();
  EXPECT_EQ(stamp(), added) << "reading marks nothing";
  EXPECT_FALSE(world.get_mut<Position>(e)->set_if_neq(Position{1}));
  EXPECT_EQ(stamp(), added) << "an equal value marks nothing";
  EXPECT_TRUE(world.get_mut<Position>(e)->set_if_neq(Position{2}));
  EXPECT_EQ(stamp(), world.change_tick());
  // The stamp already equals the current tick; without this step the write below could not be seen
  // to mark anything.
  world.increment_change_tick();
  (*world.get_mut<Position>(e))->x = 5;
  EXPECT_EQ(stamp(), world.change_tick());
  EXPECT_EQ(world.storage<Position>()->ticks(e)->added, added);
}

TEST(World, ResourcesAreOnePerTypeWithTicks) {
  World world;
  EXPECT_FALSE(world.contains_resource<Score>());
  EXPECT_THROW(world.resource<Score>(), tarven_utils::Fault);
  world.insert_resource(Score{4});
  world.increment_change_tick();
  // Replacing a resource keeps its added tick and moves only the changed one.
  world.insert_resource(Score{5});
  EXPECT_EQ(world.get_resource<Score>()->value, 5);
  EXPECT_EQ(world.resource_ticks<Score>()->changed, world.change_tick());
  EXPECT_LT(world.resource_ticks<Score>()->added, world.change_tick());
  EXPECT_EQ(world.remove_resource<Score>()->value, 5);
  EXPECT_FALSE(world.remove_resource<Score>().has_value());
  // With the resource removed, init_resource builds a default Score, whose value is 0, not the
  // earlier 5.
  EXPECT_EQ(world.init_resource<Score>().value, 0);
}

}  // namespace
