#pragma once

// A channel for exactly one reply: the sender is used up by its one send, the receiver
// takes at most one item. Dropping the sender unsent disconnects the channel, which
// the receiver reports once it has found it empty.
//
//   auto [reply, answer] = tarven_utils::channel::oneshot<Result>();
//   std::move(reply).send(result);
//   auto got = answer.recv_timeout(15s);

#include <chrono>
#include <expected>
#include <memory>
#include <utility>

#include "tarven_utils/channel/channel_errors.hpp"
#include "tarven_utils/channel/detail/channel_end.hpp"

namespace tarven_utils::channel {

template <class T>
class OneshotSender;
template <class T>
class OneshotReceiver;
template <class T>
std::pair<OneshotSender<T>, OneshotReceiver<T>> oneshot();

template <class T>
class OneshotSender {
public:
  OneshotSender(OneshotSender&&) noexcept = default;
  OneshotSender& operator=(OneshotSender&&) noexcept = default;
  OneshotSender(const OneshotSender&) = delete;
  OneshotSender& operator=(const OneshotSender&) = delete;
  ~OneshotSender() = default;

  /// Hands `value` to the receiver; fails, giving it back, when the receiver is gone.
  std::expected<void, SendError<T>> send(T value) && {
    detail::SenderEnd<T> end = std::move(end_);
    if (end.core().push(value, detail::Wait::none())) return std::unexpected(SendError<T>{std::move(value)});
    return {};
  }

  bool is_disconnected() const { return end_.core().disconnected(); }

private:
  friend std::pair<OneshotSender<T>, OneshotReceiver<T>> oneshot<T>();
  explicit OneshotSender(std::shared_ptr<detail::ChannelCore<T>> core) : end_(std::move(core)) {}

  detail::SenderEnd<T> end_;
};

template <class T>
class OneshotReceiver : public detail::Receiving<T> {
public:
  OneshotReceiver(OneshotReceiver&&) noexcept = default;
  OneshotReceiver& operator=(OneshotReceiver&&) noexcept = default;
  OneshotReceiver(const OneshotReceiver&) = delete;
  OneshotReceiver& operator=(const OneshotReceiver&) = delete;
  ~OneshotReceiver() = default;

  /// Whether the reply is queued, without taking it.
  bool holds_reply() const { return this->end_.core().len() > 0; }
  /// The sender is gone (sent or dropped) or the channel otherwise disconnected.
  bool is_disconnected() const { return this->end_.core().disconnected(); }

private:
  friend std::pair<OneshotSender<T>, OneshotReceiver<T>> oneshot<T>();
  explicit OneshotReceiver(std::shared_ptr<detail::ChannelCore<T>> core) : detail::Receiving<T>(std::move(core)) {}
};

template <class T>
std::pair<OneshotSender<T>, OneshotReceiver<T>> oneshot() {
  auto core = std::make_shared<detail::ChannelCore<T>>(1);
  return {OneshotSender<T>(core), OneshotReceiver<T>(core)};
}

}  // namespace tarven_utils::channel
