#pragma once

// A channel for exactly one reply: the sender is used up by its one send, the receiver
// takes at most one item. Dropping the sender unsent disconnects the channel, which
// the receiver reports once it has found it empty.
//
//   auto [reply, answer] = channel::oneshot<Result>();
//   std::move(reply).send(result);
//   auto got = answer.recv_timeout(15s);

#include <chrono>
#include <expected>
#include <memory>
#include <utility>

#include "tarven_render/channel/channel_errors.hpp"
#include "tarven_render/channel/detail/channel_end.hpp"

namespace tarven_render::channel {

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
class OneshotReceiver {
public:
  OneshotReceiver(OneshotReceiver&&) noexcept = default;
  OneshotReceiver& operator=(OneshotReceiver&&) noexcept = default;
  OneshotReceiver(const OneshotReceiver&) = delete;
  OneshotReceiver& operator=(const OneshotReceiver&) = delete;
  ~OneshotReceiver() = default;

  std::expected<T, RecvError> recv() const { return detail::recv_forever(end_.core()); }
  std::expected<T, TryRecvError> try_recv() const { return detail::try_recv(end_.core()); }
  std::expected<T, RecvTimeoutError> recv_deadline(Clock::time_point deadline) const {
    return detail::recv_wait(end_.core(), detail::Wait::until(deadline));
  }
  template <class Rep, class Period>
  std::expected<T, RecvTimeoutError> recv_timeout(std::chrono::duration<Rep, Period> timeout) const {
    return detail::recv_wait(end_.core(), detail::Wait::within(timeout));
  }

private:
  friend std::pair<OneshotSender<T>, OneshotReceiver<T>> oneshot<T>();
  explicit OneshotReceiver(std::shared_ptr<detail::ChannelCore<T>> core) : end_(std::move(core)) {}

  detail::ReceiverEnd<T> end_;
};

template <class T>
std::pair<OneshotSender<T>, OneshotReceiver<T>> oneshot() {
  auto core = std::make_shared<detail::ChannelCore<T>>(1);
  return {OneshotSender<T>(core), OneshotReceiver<T>(core)};
}

}  // namespace tarven_render::channel
