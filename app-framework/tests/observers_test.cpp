/*
 * Runs observers against a bare world to pin down which events fire, in what order and whom they
 * reach. Callbacks record into captured locals, which the tests then compare. Add, insert and
 * remove events come from the component changes themselves, while a Hit is sent by hand.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/ecs/observers.hpp"

namespace {

using namespace app_framework::ecs;

struct Health {
  int value = 0;
};
struct Armor {};
struct Marker {};
struct Hit {
  int damage = 0;
};

TEST(Observers, LifecycleEventsFollowAddInsertAndRemove) {
  World world;
  std::vector<std::string> seen;
  add_observer<OnAdd<Health>>(world, [&](const Trigger<OnAdd<Health>>& t, Commands&) {
    seen.push_back("add " + to_string(*t.target));
  });
  add_observer<OnInsert<Health>>(world, [&](const Trigger<OnInsert<Health>>& t, Commands&) {
    seen.push_back("insert " + to_string(*t.target));
  });
  add_observer<OnRemove<Health>>(world, [&](const Trigger<OnRemove<Health>>& t, Commands&) {
    // Runs before the removal: the value is still there.
    seen.push_back("remove " + std::to_string(world.get<Health>(*t.target)->value));
  });
  const Entity e = world.spawn(Health{1});
  world.insert(e, Health{2});
  world.remove<Health>(e);
  // The component is already gone, so this second removal must add no entry.
  world.remove<Health>(e);
  world.insert(e, Health{3});
  world.despawn(e);
  // Replacing 1 with 2 gives an insert without an add. The add comes again for 3 because a removal
  // came between, and despawning counts as a removal too.
  EXPECT_EQ(seen, (std::vector<std::string>{"add 0v1", "insert 0v1", "insert 0v1", "remove 2", "add 0v1",
                                            "insert 0v1", "remove 3"}));
}

TEST(Observers, GlobalAndAimedObserversOfTriggeredEvents) {
  World world;
  const Entity target = world.spawn();
  const Entity other = world.spawn();
  int global = 0, aimed = 0;
  add_observer<Hit>(world, [&](const Trigger<Hit>& t, Commands&) { global += t.event.damage; });
  observe<Hit>(world, target, [&](const Trigger<Hit>& t, Commands&) { aimed += t.event.damage; });
  trigger(world, Hit{1});
  trigger_targets(world, Hit{10}, target);
  trigger_targets(world, Hit{100}, other);
  // 1 + 10 + 100: the global observer hears events with and without a target, the aimed one just
  // the 10.
  EXPECT_EQ(global, 111);
  EXPECT_EQ(aimed, 10);
  world.despawn(target);
  const Entity reused = world.spawn();
  // The slot must be occupied again here, while the trigger below still carries the old
  // generation.
  ASSERT_EQ(reused.index, target.index);
  trigger_targets(world, Hit{1000}, Entity{target.index, target.generation});
  EXPECT_EQ(aimed, 10) << "the aimed observer went with its entity";
}

TEST(Observers, CommandsQueuedByAnObserverApplyBeforeTheNextCommand) {
  World world;
  bool marker_seen_at_armor = false;
  add_observer<OnAdd<Health>>(world, [](const Trigger<OnAdd<Health>>& t, Commands& commands) {
    commands.entity(*t.target).insert(Marker{});
  });
  add_observer<OnAdd<Armor>>(world, [&](const Trigger<OnAdd<Armor>>& t, Commands&) {
    marker_seen_at_armor = world.has<Marker>(*t.target);
  });
  CommandQueue queue;
  Commands commands(world, queue);
  // One command adds both components. Marker must be in the world when Armor's observer runs, so
  // what Health's observer queued is applied in between, not after the whole spawn.
  commands.spawn(Health{1}, Armor{});
  queue.apply(world);
  EXPECT_TRUE(marker_seen_at_armor);
}

TEST(Observers, RemovedObserversStopObserving) {
  World world;
  int calls = 0;
  const ObserverId id = add_observer<Hit>(world, [&](const Trigger<Hit>&, Commands&) { ++calls; });
  trigger(world, Hit{});
  EXPECT_TRUE(world.observers().remove(id));
  // An id removes its observer once; a second try reports false.
  EXPECT_FALSE(world.observers().remove(id));
  trigger(world, Hit{});
  EXPECT_EQ(calls, 1);
}

}  // namespace
