#include "tarven_render/platform/desktop/desktop_runner.hpp"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "tarven_log/log.hpp"
#include "tarven_render/main_thread/main_thread.hpp"
#include "tarven_utils/fault.hpp"

namespace tarven_render::platform::desktop {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kTarget = "tarven_render::platform::desktop";

/// What the service job sends the watcher when it returns.
struct ServiceDone {};

/// Main-thread mode: the service as one job on the main thread, and the watcher that
/// ends when the job does (or when the job is dropped unrun).
JoinHandle dispatch_to_main_thread(const tarven_utils::channel::Sender<main_thread::MainThreadTask>& dispatcher,
                                   ServiceEntry entry, client::ServiceChannels channels,
                                   options::AppOptions options) {
  TARVEN_LOG_INFO(kTarget, "Using main thread dispatcher for render service (macOS EventLoop requirement)");
  auto [done_sender, done] = tarven_utils::channel::bounded<ServiceDone>(1);
  main_thread::MainThreadTask job = [entry = std::move(entry), channels = std::move(channels),
                                     options = std::move(options), done_sender = std::move(done_sender)]() mutable {
    entry(std::move(channels), std::move(options));
    (void)done_sender.send(ServiceDone{});  // the watcher may be gone
  };
  if (!dispatcher.send(std::move(job)))
    // The job, and with it the service's channel ends, is dropped: the client's first
    // request fails with Closed.
    TARVEN_LOG_ERROR(kTarget, "Failed to dispatch render task to main thread");
  // Success, or the job dropped or faulted before reporting: either way the service is over.
  return JoinHandle::spawn([done = std::move(done)] { (void)done.recv(); });
}

}  // namespace

std::unique_ptr<DesktopRunner> DesktopRunner::start(ServiceEntry entry, client::ServiceChannels channels,
                                                    options::AppOptions options,
                                                    std::chrono::milliseconds stop_limit) {
  const tarven_utils::channel::Sender<main_thread::MainThreadTask>* dispatcher = main_thread::main_thread_dispatcher();
  JoinHandle thread =
      options.headless || !dispatcher
          ? JoinHandle::spawn([entry = std::move(entry), channels = std::move(channels),
                               options = std::move(options)]() mutable {
              entry(std::move(channels), std::move(options));
            }, std::string(kServiceThreadName))
          : dispatch_to_main_thread(*dispatcher, std::move(entry), std::move(channels), std::move(options));
  return std::make_unique<DesktopRunner>(std::move(thread), stop_limit);
}

DesktopRunner::~DesktopRunner() {
  if (!thread_) return;
  try {
    if (std::exception_ptr fault = thread_->join()) std::rethrow_exception(fault);
  } catch (const std::exception& error) {
    TARVEN_LOG_ERROR(kTarget, "Render service ended with a fault: {}", error.what());
  } catch (...) {
    TARVEN_LOG_ERROR(kTarget, "Render service ended with a fault");
  }
}

bool DesktopRunner::is_finished() { return !thread_ || thread_->is_finished(); }

client::RenderError DesktopRunner::handle_request_disconnect() {
  join_finished_thread();
  return client::RenderError{client::RenderError::Closed{}};
}

bool DesktopRunner::stop(tarven_utils::channel::Sender<client::ClientRequest>& requests,
                         const client::InterruptCheck& interrupted) {
  using client::WaitOutcome;
  if (is_finished()) {
    join_finished_thread();
    return true;
  }
  TARVEN_LOG_INFO(kTarget, "Stopping render app...");
  const Clock::time_point asked = Clock::now();
  const Clock::time_point noticed = asked + std::min(kStopNotice, stop_limit_);
  const Clock::time_point deadline = asked + stop_limit_;
  const double limit_seconds = std::chrono::duration<double>(stop_limit_).count();
  bool reported = false;
  const auto report_slow_stop = [&] {
    if (!reported) TARVEN_LOG_ERROR(kTarget, "Failed to stop render app");
    reported = true;
  };
  // A service in the middle of a frame takes Exit once the frame is over; one that has
  // ended dropped its end of the channel, and the send fails at once.
  const auto send_exit_by = [&](Clock::time_point until) {
    return client::wait_in_slices(until, interrupted, [&](Clock::time_point slice_end) {
      auto sent = requests.send_deadline(client::ClientRequest{client::ClientRequest::Exit{}}, slice_end);
      return sent || sent.error().kind == tarven_utils::channel::SendTimeoutKind::Disconnected;
    });
  };
  const auto end_by = [&](Clock::time_point until) {
    return client::wait_in_slices(until, interrupted,
                                  [&](Clock::time_point slice_end) { return thread_->wait_for(slice_end - Clock::now()); });
  };
  WaitOutcome outcome = send_exit_by(noticed);
  if (outcome == WaitOutcome::TimedOut) {
    report_slow_stop();
    outcome = send_exit_by(deadline);
    if (outcome == WaitOutcome::TimedOut)
      tarven_utils::fault(fmt::format("the render service took no exit request within {} s", limit_seconds));
  }
  if (outcome == WaitOutcome::Interrupted) return false;
  outcome = end_by(noticed);
  if (outcome == WaitOutcome::TimedOut) {
    report_slow_stop();
    outcome = end_by(deadline);
    if (outcome == WaitOutcome::TimedOut)
      tarven_utils::fault(fmt::format("the render service did not end within {} s of its exit request", limit_seconds));
  }
  if (outcome == WaitOutcome::Interrupted) return false;
  join_finished_thread();
  TARVEN_LOG_INFO(kTarget, "Render app stopped.");
  return true;
}

void DesktopRunner::join_finished_thread() {
  if (!thread_) return;
  JoinHandle thread = std::move(*thread_);
  thread_.reset();
  if (std::exception_ptr fault = thread.join()) std::rethrow_exception(fault);
}

}  // namespace tarven_render::platform::desktop
