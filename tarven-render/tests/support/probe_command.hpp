#pragma once

// A sync command that answers a question about the service world on a one-shot
// channel when the service applies it: tests see what the service saw, and when.

#include <functional>
#include <memory>
#include <utility>

#include "app_framework/ecs/world.hpp"
#include "tarven_render/client/client_request.hpp"
#include "tarven_render/command/sync_command.hpp"
#include "tarven_utils/channel/oneshot.hpp"

namespace tarven_render::test {

template <class T>
class Probe final : public command::SyncCommand {
public:
  Probe(std::function<T(app_framework::ecs::World&)> ask, tarven_utils::channel::OneshotSender<T> reply)
      : ask_(std::move(ask)), reply_(std::move(reply)) {}
  void apply(app_framework::ecs::World& world) && override { (void)std::move(reply_).send(ask_(world)); }

private:
  std::function<T(app_framework::ecs::World&)> ask_;
  tarven_utils::channel::OneshotSender<T> reply_;
};

/// A one-command frame asking `ask`, and where its answer arrives.
template <class T>
std::pair<client::ClientRequest, tarven_utils::channel::OneshotReceiver<T>> probe_frame(std::function<T(app_framework::ecs::World&)> ask) {
  auto [reply, answer] = tarven_utils::channel::oneshot<T>();
  command::SyncFrame frame;
  frame.commands.push_back(std::make_unique<Probe<T>>(std::move(ask), std::move(reply)));
  return {client::ClientRequest{client::ClientRequest::Sync{std::move(frame)}}, std::move(answer)};
}

}  // namespace tarven_render::test
