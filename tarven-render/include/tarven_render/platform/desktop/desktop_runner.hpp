#pragma once

// The runner on desktop systems. Thread mode (headless, or no main-thread dispatcher):
// the service runs on a thread of its own. Main-thread mode: the service goes to the
// main thread as one job, and a watcher thread waits for the job's completion, so that
// either way the runner holds one thread whose end is the service's end.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "tarven_render/client/service_channels.hpp"
#include "tarven_render/options/app_options.hpp"
#include "tarven_render/platform/desktop/join_handle.hpp"
#include "tarven_render/platform/platform_runner.hpp"

namespace tarven_render::platform::desktop {

/// The service itself: runs the service application until it ends (start_inner; tests
/// pass a script).
using ServiceEntry = std::function<void(client::ServiceChannels, options::AppOptions)>;

/// `stop`: how long the service has to end after `Exit` before the stop is logged as
/// failing, and before waiting longer is a fault. A frame of the largest batch takes a
/// few seconds on a CPU device.
inline constexpr std::chrono::milliseconds kStopNotice{1000};
inline constexpr std::chrono::milliseconds kStopLimit{30000};
/// The name of the service's own thread (thread mode).
inline constexpr std::string_view kServiceThreadName = "render-service";

class DesktopRunner final : public PlatformRunner {
public:
  /// Hands the service over to its thread (thread mode) or to the main thread and
  /// returns at once: requests sent before the service takes them wait in the channel.
  /// `stop` waits at most `stop_limit` for the service's end.
  static std::unique_ptr<DesktopRunner> start(ServiceEntry entry, client::ServiceChannels channels,
                                              options::AppOptions options,
                                              std::chrono::milliseconds stop_limit = kStopLimit);

  DesktopRunner(JoinHandle thread, std::chrono::milliseconds stop_limit)
      : thread_(std::move(thread)), stop_limit_(stop_limit) {}
  /// Joins the thread, waiting for a service still running, and logs the fault it
  /// ended with.
  ~DesktopRunner() override;

  bool is_finished() override;
  /// Joins the thread (rethrowing its fault), then `Closed`.
  client::RenderError handle_request_disconnect() override;
  /// Sends `Exit`, then waits for the service's end, woken by it; logs "Failed to stop
  /// render app" once `kStopNotice` has passed and waits on. Faults, naming the wait,
  /// when `Exit` found no free slot or the service had not ended within the stop
  /// limit; the thread is kept for a later stop and for the join at the end. A service
  /// already ended is only joined. Rethrows the fault the service ended with. The waits
  /// run in slices of `client::kWaitSlice`; when `interrupted` says so between two, the
  /// stop gives up (false), the thread kept as after a fault.
  bool stop(tarven_utils::channel::Sender<client::ClientRequest>& requests,
            const client::InterruptCheck& interrupted = {}) override;
  /// Takes the thread out and joins it; rethrows the fault it ended with.
  void join_finished_thread();

private:
  /// The service thread in thread mode, the watcher in main-thread mode; empty once
  /// joined.
  std::optional<JoinHandle> thread_;
  std::chrono::milliseconds stop_limit_;
};

}  // namespace tarven_render::platform::desktop
