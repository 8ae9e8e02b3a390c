/*
 * Runs small systems through a one-schedule frame and checks what they see of the world:
 * parameters, change marks, removals, queued commands, skipped runs and messages. Each test builds
 * a Frame, adds its systems and calls update, which runs the schedule and then clears the world's
 * trackers. Where a result depends on the order of the systems, they are wrapped in chain. Systems
 * report through the Counter resource or through locals captured by reference, which must live
 * until the last update.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/schedule.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace {

using namespace app_framework::ecs;
using namespace app_framework::app;

struct Counter {
  int value = 0;
};
struct Health {
  int value = 0;
  bool operator==(const Health&) const = default;
};
struct Ping {
  int id = 0;
};

/// One update of a one-schedule "frame".
struct Frame {
  World world;
  Schedule schedule{"Update"};
  // The trackers are cleared after the run and not before it, so what one system records is still
  // there for the later systems of the same frame.
  void update() {
    schedule.run(world);
    world.clear_trackers();
  }
};

TEST(Systems, ParametersAreResolvedByType) {
  Frame f;
  f.world.insert_resource(Counter{});
  f.world.spawn(Health{3});
  f.world.spawn(Health{4});
  f.schedule.add_systems(system("sum", [](Query<Health> q, ResMut<Counter> counter, Local<int> runs) {
    // The Local lives on between runs of this system: run 1 adds (3 + 4) * 1 = 7 and run 2 adds (3
    // + 4) * 2 = 14.
    ++*runs;
    q.for_each([&](const Health& h) { counter->value += h.value * *runs; });
  }));
  f.update();
  f.update();
  EXPECT_EQ(f.world.resource<Counter>().value, 7 + 14);
}

TEST(Systems, ASystemSeesEachChangeExactlyOnce) {
  // "writer_before" changes Health before "watcher" in the same frame; "writer_after"
  // changes it after "watcher", which sees that in the next frame.
  Frame f;
  const Entity before = f.world.spawn(Health{0});
  const Entity after = f.world.spawn(Health{0});
  std::vector<std::vector<Entity>> seen;
  f.world.insert_resource(Counter{});
  f.schedule.add_systems(chain(
      system("writer_before",
             [before](Query<std::tuple<Entity, Mut<Health>>> q, Res<Counter> frame) {
               // The counter holds the number of finished frames, since writer_after raises it at
               // the end of the chain. The value 1 therefore means the second frame, and the write
               // shows up in seen[1].
               if (frame->value == 1) std::get<1>(*q.get(before))->value = 1;
             }),
      system("watcher",
             [&](Query<Entity, Changed<Health>> q) {
               seen.push_back(q.entities());
             }),
      system("writer_after", [after](Query<Mut<Health>> q, ResMut<Counter> frame) {
        // This is still the second frame, because the count goes up only on the next line. The
        // watcher has already run, so the write appears in seen[2], and by the fourth run nothing
        // is new.
        if (frame.read().value == 1) std::get<0>(*q.get(after))->value = 1;
        ++frame->value;
      })));
  for (int i = 0; i < 4; ++i) f.update();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].size(), 2u) << "the first run sees both spawns";
  EXPECT_EQ(seen[1], (std::vector<Entity>{before}));
  EXPECT_EQ(seen[2], (std::vector<Entity>{after}));
  EXPECT_TRUE(seen[3].empty());
}

TEST(Systems, SetIfNeqWithAnEqualValueMarksNothing) {
  Frame f;
  f.world.spawn(Health{5});
  int changes = 0;
  f.schedule.add_systems(chain(system("set", [](Query<Mut<Health>> q) {
                                 // The stored value already equals 5, so the change mark stays as
                                 // it was. If this marked the component, count would find one
                                 // change in each of the two frames and end at 2.
                                 q.for_each([](Mut<Health> h) { h.set_if_neq(Health{5}); });
                               }),
                               system("count", [&](Query<Entity, Changed<Health>> q) { changes += q.count(); })));
  f.update();
  f.update();
  EXPECT_EQ(changes, 1) << "only the spawn";
}

TEST(Systems, RemovedComponentsAreReadOnce) {
  Frame f;
  const Entity e = f.world.spawn(Health{1});
  std::vector<Entity> read;
  f.schedule.add_systems(chain(system("remove", [e](Commands commands, Local<bool> done) {
                                 // The Local flag limits the removal to the first frame. The
                                 // command is applied before the next system of the chain, and
                                 // three updates still give the reader a single entry.
                                 if (!*done) commands.entity(e).remove<Health>();
                                 *done = true;
                               }),
                               system("read", [&](RemovedComponents<Health> removed) {
                                 for (Entity r : removed.read()) read.push_back(r);
                               })));
  for (int i = 0; i < 3; ++i) f.update();
  EXPECT_EQ(read, (std::vector<Entity>{e}));
}

TEST(Systems, CommandsApplyInQueueOrderRightAfterTheirSystem) {
  Frame f;
  std::vector<int> observed;
  f.schedule.add_systems(chain(
      system("queue",
             [](Commands commands) {
               // The second insert replaces the first. Both are applied before observe, which
               // could not run at all without a Counter, so one update is enough to record the 2.
               commands.insert_resource(Counter{1});
               commands.insert_resource(Counter{2});
             }),
      system("observe", [&](Res<Counter> c) { observed.push_back(c->value); })));
  f.update();
  EXPECT_EQ(observed, (std::vector<int>{2}));
}

TEST(Systems, AMissingResourceOrMessageSkipsTheRunWithOneWarning) {
  Frame f;
  int runs = 0, after = 0;
  // The world holds neither a Counter nor messages of type Ping, so the first two systems are
  // skipped, while goes_on still runs in both updates.
  f.schedule.add_systems(chain(system("needs_counter", [&](Res<Counter>) { ++runs; }),
                               system("reads_pings", [&](MessageReader<Ping>) { ++runs; }),
                               system("goes_on", [&](World&) { ++after; })));
  tarven_log_testing::LogCapture log;
  f.update();
  f.update();
  const std::string text = log.text();
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(after, 2) << "the frame goes on";
  const std::string resource = "app_framework::app::system|warning|System needs_counter did not run: Resource does not exist";
  const std::string message = "app_framework::app::system|warning|System reads_pings did not run: Message not initialized";
  EXPECT_NE(text.find(resource), std::string::npos) << text;
  // The first and the last position are equal only if the text occurs once, although the system
  // was skipped in two updates.
  EXPECT_EQ(text.find(resource), text.rfind(resource)) << "warned once";
  EXPECT_NE(text.find(message), std::string::npos) << text;
  // Now needs_counter can run, but reads_pings still lacks its messages, so runs becomes 1 and not
  // 2.
  f.world.insert_resource(Counter{});
  f.update();
  EXPECT_EQ(runs, 1);
}

TEST(Systems, MessagesAreReadOnceByEachReaderAndGoneTwoFramesLater) {
  Frame f;
  f.world.init_resource<Messages<Ping>>();
  std::vector<std::vector<int>> first, second;
  // Makes a system that appends one list per run, empty if nothing was new, so the outer index is
  // the frame. The target vector is held by reference and must outlive the updates.
  auto reader = [](std::vector<std::vector<int>>& out) {
    return [&out](MessageReader<Ping> r) {
      std::vector<int> ids;
      for (const Ping* p : r.read()) ids.push_back(p->id);
      out.push_back(ids);
    };
  };
  // The ping is written in frame 1 between the two readers, so second gets it at once and first
  // only in frame 2. It survives the roll of frame 2 and is dropped by the one of frame 3.
  f.schedule.add_systems(chain(system("roll", [](World& w) { w.resource<Messages<Ping>>().update(); }),
                               system("first", reader(first)),
                               system("write", [](MessageWriter<Ping> w, Local<int> frame) {
                                 if (++*frame == 1) w.write(Ping{7});
                               }),
                               system("second", reader(second))));
  f.update();
  EXPECT_EQ(f.world.resource<Messages<Ping>>().all().size(), 1u);
  f.update();
  EXPECT_EQ(f.world.resource<Messages<Ping>>().all().size(), 1u) << "still held in frame N+1";
  f.update();
  EXPECT_TRUE(f.world.resource<Messages<Ping>>().empty()) << "gone in N+2";
  EXPECT_EQ(first, (std::vector<std::vector<int>>{{}, {7}, {}}));
  EXPECT_EQ(second, (std::vector<std::vector<int>>{{7}, {}, {}}));
}

}  // namespace
