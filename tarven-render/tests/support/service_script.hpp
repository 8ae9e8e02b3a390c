#pragma once

// Scripted services for the runner tests: each records where it ran and what it was
// given, and ends when its script says so.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "tarven_render/client/service_channels.hpp"
#include "tarven_render/options/app_options.hpp"
#include "tarven_render/platform/desktop/desktop_runner.hpp"

namespace tarven_render::test {

/// Where a scripted service ran, readable from the test thread.
struct ServiceTrace {
  std::promise<std::thread::id> ran_on;
  std::atomic<bool> returned{false};
};

/// A service that records its thread, then runs `script` with its channel ends.
inline platform::desktop::ServiceEntry scripted_service(std::shared_ptr<ServiceTrace> trace,
                                                       std::function<void(client::ServiceChannels&)> script) {
  return [trace = std::move(trace), script = std::move(script)](client::ServiceChannels channels,
                                                                options::AppOptions) {
    trace->ran_on.set_value(std::this_thread::get_id());
    script(channels);
    trace->returned = true;
  };
}

/// A service that takes requests until `Exit` or until the client is gone.
inline void serve_until_exit(client::ServiceChannels& channels) {
  while (auto request = channels.requests.recv())
    if (std::holds_alternative<client::ClientRequest::Exit>(request->value)) return;
}

/// Both sides of the three channels, as a client makes them.
struct Channels {
  tarven_utils::channel::Sender<client::ClientRequest> requests;
  tarven_utils::channel::Receiver<command::ServiceEventBox> events;
  tarven_utils::channel::Receiver<client::InitMessage> init;
  client::ServiceChannels service;
};

inline Channels make_channels() {
  auto [requests, service_requests] = tarven_utils::channel::bounded<client::ClientRequest>(client::kRequestSlots);
  auto [service_events, events] = tarven_utils::channel::bounded<command::ServiceEventBox>(client::kEventSlots);
  auto [service_init, init] = tarven_utils::channel::unbounded<client::InitMessage>();
  return {requests, events, init, client::ServiceChannels{service_requests, service_events, service_init}};
}

/// Waits at most `limit` for the service to end; whether it did.
inline bool ends_within(platform::PlatformRunner& runner, std::chrono::milliseconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!runner.is_finished() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return runner.is_finished();
}

/// How long a test waits for a real service (lavapipe, Xvfb) to answer or end.
inline constexpr std::chrono::seconds kServiceLimit{60};

inline options::AppOptions headless_options(bool headless = true) {
  options::AppOptions options;
  options.headless = headless;
  return options;
}

}  // namespace tarven_render::test
