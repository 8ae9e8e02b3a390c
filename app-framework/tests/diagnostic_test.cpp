/*
 * Checks how a Diagnostic keeps a bounded history with a plain and a smoothed average, and how the
 * frame-time plug-in feeds such diagnostics from the app's clock on each update.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/app/frame_time_diagnostics.hpp"

namespace {

using namespace app_framework::app;
using namespace std::chrono_literals;

TEST(Diagnostic, KeepsTheLastValuesAndAnExponentialAverage) {
  Diagnostic d("x", 3);
  EXPECT_FALSE(d.average().has_value());
  for (double v : {1.0, 2.0, 3.0, 10.0}) d.add_measurement(v);
  EXPECT_EQ(d.history_len(), 3u);
  EXPECT_EQ(*d.value(), 10.0);
  // Only 2, 3 and 10 remain in the history of three: 15 / 3 = 5.
  EXPECT_EQ(*d.average(), 5.0);
  // α = 2/4: 1 → 1.5 → 2.25 → 6.125
  EXPECT_EQ(*d.smoothed(), 6.125);
}

TEST(Diagnostic, TheDefaultHistoryIs120WithSmoothing2Over121) {
  Diagnostic d("x");
  EXPECT_EQ(d.smoothing_factor(), 2.0 / 121.0);
  for (int i = 0; i < 200; ++i) d.add_measurement(i);
  EXPECT_EQ(d.history_len(), 120u);
  // The last 120 of the values 0 to 199 are 80 to 199, with mean 139.5.
  EXPECT_EQ(*d.average(), (80.0 + 199.0) / 2);
}

TEST(FrameTimeDiagnostics, RecordFrameTimeFpsAndCountFromTime) {
  App app;
  app.add_plugins(TimePlugin{}).add_plugins(FrameTimeDiagnosticsPlugin{});
  app.world().resource<TimeUpdateStrategy>().manual_step = 20ms;
  for (int i = 0; i < 3; ++i) app.update();
  const DiagnosticsStore& store = app.world().resource<DiagnosticsStore>();
  EXPECT_EQ(*store.get(kFrameTime)->value(), 20.0);
  // 1000 ms / 20 ms = 50 frames a second.
  EXPECT_EQ(*store.get(kFps)->average(), 50.0);
  EXPECT_EQ(*store.get(kFrameCount)->value(), 3.0);
}

}  // namespace
