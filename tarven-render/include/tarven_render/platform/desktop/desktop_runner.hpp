#pragma once

// The runner on desktop systems. Thread mode (headless, or no main-thread dispatcher):
// the service runs on a thread of its own. Main-thread mode: the service goes to the
// main thread as one job, and a watcher thread waits for the job's completion, so that
// either way the runner holds one thread whose end is the service's end.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "tarven_render/client/service_channels.hpp"
#include "tarven_render/options/app_options.hpp"
#include "tarven_render/platform/desktop/join_handle.hpp"
#include "tarven_render/platform/platform_runner.hpp"

namespace tarven_render::platform::desktop {

/// The service itself: runs the service application until it ends (start_inner; tests
/// pass a script).
using ServiceEntry = std::function<void(client::ServiceChannels, options::AppOptions)>;

class DesktopRunner final : public PlatformRunner {
public:
  /// Hands the service over to its thread (thread mode) or to the main thread, then
  /// pauses `startup_pause` so that the service is up before the first request.
  static std::unique_ptr<DesktopRunner> start(ServiceEntry entry, client::ServiceChannels channels,
                                              options::AppOptions options,
                                              std::chrono::milliseconds startup_pause = std::chrono::seconds(1));

  explicit DesktopRunner(JoinHandle thread) : thread_(std::move(thread)) {}
  /// A thread still running is detached; an ended one is joined and its fault logged.
  ~DesktopRunner() override;

  bool is_finished() override;
  /// Joins the thread (rethrowing its fault), then `Closed`.
  client::RenderError handle_request_disconnect() override;
  /// Sends `Exit` (waiting at most 1 s for a slot), then tests ten times, 100 ms apart,
  /// whether the service ended; logs "Failed to stop render app" when it did not and
  /// keeps the thread for a later try. A service already ended is only joined.
  void stop(channel::Sender<client::ClientRequest>& requests) override;
  /// Takes the thread out and joins it; rethrows the fault it ended with.
  void join_finished_thread();

private:
  /// The service thread in thread mode, the watcher in main-thread mode; empty once
  /// joined.
  std::optional<JoinHandle> thread_;
};

}  // namespace tarven_render::platform::desktop
