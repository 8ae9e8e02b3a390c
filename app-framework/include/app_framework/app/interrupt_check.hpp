#pragma once

// Ends the app when the program that embeds it was interrupted, where that program owns
// the interrupt signal (an interpreter with its own Ctrl-C handler): `interrupted` is
// asked once a frame, and by the window loop every `kInterruptPoll` while it waits for
// events, so that an interrupt ends even a loop that sleeps for seconds between frames.
// Its first true sends AppExit with code 130 (128 + SIGINT); it is not asked again.
//
//   app.add_plugins(InterruptCheckPlugin([] { return ctrl_c_seen(); }));

#include <chrono>
#include <functional>

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::app {

/// How long the window loop waits for events without asking the check.
inline constexpr std::chrono::milliseconds kInterruptPoll{50};

/// The check (resource); `poll` asks it until it once says true.
struct InterruptCheck {
  std::function<bool()> interrupted;
  bool fired = false;

  /// Whether the app was interrupted, asking the check unless it already said so.
  bool poll();
};

class InterruptCheckPlugin final : public Plugin {
public:
  static constexpr int kExitCode = 130;

  explicit InterruptCheckPlugin(std::function<bool()> interrupted) : interrupted_(std::move(interrupted)) {}
  void build(App& app) override;

private:
  std::function<bool()> interrupted_;
};

}  // namespace app_framework::app

TARVEN_TYPE_NAME(app_framework::app::InterruptCheck, "app_framework::app::InterruptCheck");
TARVEN_TYPE_NAME(app_framework::app::InterruptCheckPlugin, "app_framework::app::InterruptCheckPlugin");
