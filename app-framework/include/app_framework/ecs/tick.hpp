#pragma once

// Change ticks. The world's tick rises before and after every system run; a write is
// stamped with the tick current at the time. A system whose previous run started at
// `last_run` and whose current run is `this_run` sees a stamp t as new when
// last_run < t <= this_run, so each change is seen exactly once by every system that
// runs regularly, whether it happened before the system in its frame or after it in
// the previous frame. Ticks are 64-bit and never wrap.

#include <cstdint>

namespace app_framework::ecs {

using Tick = std::uint64_t;

/// Whether a stamp is new to a run covering (last_run, this_run].
constexpr bool is_newer(Tick stamp, Tick last_run, Tick this_run) { return stamp > last_run && stamp <= this_run; }

/// When a value was added and when it was last changed (adding counts as a change).
struct ComponentTicks {
  Tick added = 0;
  Tick changed = 0;

  static constexpr ComponentTicks fresh(Tick now) { return {now, now}; }
  constexpr bool is_added(Tick last_run, Tick this_run) const { return is_newer(added, last_run, this_run); }
  constexpr bool is_changed(Tick last_run, Tick this_run) const { return is_newer(changed, last_run, this_run); }
};

}  // namespace app_framework::ecs
