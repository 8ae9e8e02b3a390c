/*
 * Tests the app's frame loop: the order of schedules, the lifetime of messages, how a run ends and
 * where command errors go. Most tests register small systems that record what they see, run a
 * known number of frames and compare the record. The schedule tests share the Trace resource,
 * which must be initialised before the first frame because the systems built by say write to it.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/schedule_runner.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace {

using namespace app_framework::ecs;
using namespace app_framework::app;

struct Trace {
  std::vector<std::string> lines;
};

// Builds a system that appends its own name to the trace, so the order of the lines is the order
// in which the systems ran.
SystemConfig say(const std::string& text) {
  return system(text, [text](ResMut<Trace> trace) { trace->lines.push_back(text); });
}

TEST(App, StartupRunsOnceThenTheFrameSchedulesInOrder) {
  App app;
  app.init_resource<Trace>();
  // Registered out of order on purpose of the check: the expected trace follows the schedules, not
  // the calls. Two frames give six lines, then four without the startup ones.
  app.add_systems(Last, say("last"))
      .add_systems(Update, say("update"))
      .add_systems(Startup, say("startup"))
      .add_systems(First, say("first"))
      .add_systems(PreStartup, say("pre_startup"))
      .add_systems(PostUpdate, say("post_update"));
  app.update();
  app.update();
  EXPECT_EQ(app.world().resource<Trace>().lines,
            (std::vector<std::string>{"pre_startup", "startup", "first", "update", "post_update", "last", "first",
                                      "update", "post_update", "last"}));
}

TEST(App, CustomSchedulesJoinTheOrderAfterAnAnchor) {
  App app;
  app.init_resource<Trace>();
  app.main_schedule_order().insert_after(Update, "Physics");
  app.add_systems("Physics", say("physics")).add_systems(Update, say("update")).add_systems(PostUpdate, say("post"));
  app.update();
  EXPECT_EQ(app.world().resource<Trace>().lines, (std::vector<std::string>{"update", "physics", "post"}));
  try {
    app.main_schedule_order().insert_after("Missing", "Other");
    // Reached only if no fault was thrown; an unknown anchor must be refused instead of ignored.
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "Expected Missing to exist");
  }
}

TEST(App, MessagesRollOverEachFrame) {
  struct Ping {
    int id;
  };
  App app;
  app.add_message<Ping>();
  std::vector<int> read_a, read_b;
  // The chain makes the write come before reader a in the same frame. The Local counter keeps its
  // value between frames, so the message is written in frame 1 only.
  app.add_systems(Update, chain(system("write",
                                       [](MessageWriter<Ping> w, Local<int> frame) {
                                         if (++*frame == 1) w.write(Ping{5});
                                       }),
                                system("a", [&](MessageReader<Ping> r) {
                                  for (const Ping* p : r.read()) read_a.push_back(p->id);
                                })));
  // This reader runs before the write, so in frame 1 it finds nothing and in frame 2 it gets the
  // 5. Each reader keeps its own position, which is why both lists end up with exactly one entry.
  app.add_systems(First, system("b", [&](MessageReader<Ping> r) {
                    for (const Ping* p : r.read()) read_b.push_back(p->id);
                  }));
  app.update();
  app.update();
  EXPECT_FALSE(app.world().resource<Messages<Ping>>().empty()) << "alive in frame N+1";
  app.update();
  EXPECT_TRUE(app.world().resource<Messages<Ping>>().empty()) << "gone in N+2";
  EXPECT_EQ(read_a, (std::vector<int>{5}));
  EXPECT_EQ(read_b, (std::vector<int>{5})) << "read in the next frame by a reader that ran before the write";
}

TEST(App, TheLoopRunnerStopsOnTheExitCodeASystemSends) {
  App app;
  app.add_plugins(ScheduleRunnerPlugin::run_loop(std::chrono::milliseconds(1)));
  int frames = 0;
  app.add_systems(Update, system("count", [&](MessageWriter<AppExit> exit) {
                    // The exit is requested during frame 3, and the count checked below shows that
                    // no fourth frame starts.
                    if (++frames == 3) exit.write(AppExit::error(7));
                  }));
  EXPECT_EQ(app.run(), AppExit::error(7));
  EXPECT_EQ(frames, 3);
}

TEST(App, RunOnceReturnsSuccessWhenNoSystemAsksToExit) {
  App app;
  int frames = 0;
  app.add_systems(Update, system("count", [&](World&) { ++frames; }));
  // Without the loop runner plug-in, run performs a single frame and returns.
  EXPECT_EQ(app.run(), AppExit::success());
  EXPECT_EQ(frames, 1);
}

TEST(App, ErrorsOfCommandsGoToTheAppsHandler) {
  App app;
  std::vector<std::string> errors;
  app.set_error_handler([&](std::string_view source, std::string_view message) {
    errors.push_back(std::string(source) + ": " + std::string(message));
  });
  const Entity gone = app.world().spawn();
  app.world().despawn(gone);
  // The entity is already despawned when the command is issued, so the insert must fail and reach
  // the handler instead of ending the frame.
  app.add_systems(Update, system("insert_into_gone", [gone](Commands commands) { commands.entity(gone).insert(1); }));
  app.update();
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "insert: Could not insert a component into entity 0v1 because it does not exist in this World."}));
}

}  // namespace
