#pragma once

// A real client with the inspected headless service, and probes that ride on its syncs.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "support/inspected_service.hpp"
#include "support/probe_command.hpp"
#include "support/service_script.hpp"
#include "tarven_render/client/render_app.hpp"

namespace tarven_render::test {

struct InspectedClient {
  InspectedClient() : app(client::RenderApp::start(headless_options(), start_inspected_service)) {}
  ~InspectedClient() { app->close(); }

  /// Queues `question` for the next sync, syncs, and waits for the service's answer.
  template <class T>
  std::optional<T> ask(std::function<T(app_framework::ecs::World&)> question) {
    auto [reply, answer] = tarven_utils::channel::oneshot<T>();
    app->states().require_mut<command::CommandQueue>().push(std::make_unique<Probe<T>>(std::move(question), std::move(reply)));
    if (!app->sync_inner()) return std::nullopt;
    auto got = answer.recv_timeout(kServiceLimit);
    return got ? std::optional<T>(std::move(*got)) : std::nullopt;
  }

  std::unique_ptr<client::RenderApp> app;
};

}  // namespace tarven_render::test
