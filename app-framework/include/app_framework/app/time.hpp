#pragma once

// Frame time. `Time` holds the last frame's delta and the time elapsed since the first
// update; the time system in First advances it once a frame, by the steady clock or,
// with a manual step in TimeUpdateStrategy, by exactly that step (tests and offline
// runs). The first update of a clock-driven app has a zero delta.

#include <chrono>
#include <optional>

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::app {

struct Time {
  std::chrono::nanoseconds delta{0};
  std::chrono::nanoseconds elapsed{0};

  double delta_secs() const { return std::chrono::duration<double>(delta).count(); }
  double elapsed_secs() const { return std::chrono::duration<double>(elapsed).count(); }
  void advance_by(std::chrono::nanoseconds step) {
    delta = step;
    elapsed += step;
  }
};

struct TimeUpdateStrategy {
  /// When set, every update advances time by this step instead of the clock.
  std::optional<std::chrono::nanoseconds> manual_step;
};

/// Inserts Time and TimeUpdateStrategy and advances Time in First.
class TimePlugin final : public Plugin {
public:
  void build(App& app) override;
};

}  // namespace app_framework::app

TARVEN_TYPE_NAME(app_framework::app::TimePlugin, "app_framework::app::TimePlugin");
