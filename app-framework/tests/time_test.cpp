/*
 * Checks the app clock with a fixed manual step and with real time.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/time.hpp"

namespace {

using namespace app_framework::app;
using namespace std::chrono_literals;

TEST(Time, AManualClockAdvancesByItsStepEachUpdate) {
  App app;
  app.add_plugins(TimePlugin{});
  // Set before the first update, so that one counts too: 3 * 250 ms = 750 ms.
  app.world().resource<TimeUpdateStrategy>().manual_step = 250ms;
  double seen_in_update = -1;
  // Keeps the last reading. A clock that moved only after Update would leave 0.5 here.
  app.add_systems(Update, system("read", [&](Res<Time> time) { seen_in_update = time->elapsed_secs(); }));
  for (int i = 0; i < 3; ++i) app.update();
  const Time& time = app.world().resource<Time>();
  EXPECT_EQ(time.delta, 250ms);
  EXPECT_EQ(time.elapsed, 750ms);
  EXPECT_EQ(time.delta_secs(), 0.25);
  EXPECT_EQ(seen_in_update, 0.75) << "Update sees this frame's time";
}

TEST(Time, TheClockStartsWithAZeroDelta) {
  App app;
  app.add_plugins(TimePlugin{});
  app.update();
  EXPECT_EQ(app.world().resource<Time>().delta, 0ns);
  app.update();
  // Real time gives no fixed value, so only the lower bound is checked.
  EXPECT_GE(app.world().resource<Time>().delta, 0ns);
}

}  // namespace
