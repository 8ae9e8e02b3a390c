/*
 * Checks that a polled callback ends an app's run in the update where it first returns true, and
 * that this answer is then kept.
 */
#include "app_framework/app/interrupt_check.hpp"

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"

namespace app_framework::app {
namespace {

TEST(InterruptCheck, ItsFirstTrueEndsTheRunWithCode130AndItIsNotAskedAgain) {
  int asked = 0;
  App app;
  app.add_plugins(InterruptCheckPlugin([&] { return ++asked == 2; }));
  app.update();
  EXPECT_FALSE(app.should_exit().has_value());
  app.update();
  EXPECT_EQ(app.should_exit(), AppExit::error(130));
  // Asked a third time, the callback would return false, so true here comes from the remembered
  // answer.
  EXPECT_TRUE(app.world().resource<InterruptCheck>().poll()) << "it stays interrupted";
  EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace app_framework::app
