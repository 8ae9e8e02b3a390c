#pragma once

// Questions to a client's real service: a probe queued on the client and sent with
// its next frame reports what the service world held when the frame was applied.

#include <functional>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "support/probe_command.hpp"
#include "support/service_script.hpp"
#include "tarven_render/client/render_app.hpp"

namespace tarven_render::test {

/// Sends `data` with a probe asking `ask`; the answer, or none (a failure recorded)
/// when the frame was not sent or not answered in time.
template <class T>
std::optional<T> ask_service(client::RenderApp& app, std::function<T(app_framework::ecs::World&)> ask,
                             transform::FrameData data = transform::NoFrameData{}) {
  auto [reply, answer] = tarven_utils::channel::oneshot<T>();
  app.states().require_mut<command::CommandQueue>().push(std::make_unique<Probe<T>>(std::move(ask), std::move(reply)));
  if (!app.sync_inner(std::move(data))) {
    ADD_FAILURE() << "the frame was not sent";
    return std::nullopt;
  }
  auto got = answer.recv_timeout(kServiceLimit);
  if (!got) ADD_FAILURE() << "the service did not answer";
  return got ? std::optional<T>(std::move(*got)) : std::nullopt;
}

}  // namespace tarven_render::test
