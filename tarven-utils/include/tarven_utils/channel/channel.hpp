#pragma once

// Multi-producer, multi-consumer channels: `bounded(n)` holds at most n items and makes
// senders wait while it is full; `unbounded()` never makes a sender wait. Copies of an
// end share the channel; it is disconnected once every sender or every receiver is
// gone. Items queued before the last sender left are still received.
//
//   auto [requests, incoming] = tarven_utils::channel::bounded<Request>(2);
//   requests.send(Request{});                      // waits while 2 are queued
//   requests.try_send(Request{});                  // Full at once while 2 are queued
//   auto next = incoming.recv_timeout(100ms);       // Timeout, or Disconnected once drained

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <utility>

#include "tarven_utils/channel/channel_errors.hpp"
#include "tarven_utils/channel/detail/channel_end.hpp"

namespace tarven_utils::channel {

template <class T>
class Sender;
template <class T>
class Receiver;
template <class T>
std::pair<Sender<T>, Receiver<T>> bounded(std::size_t capacity);
template <class T>
std::pair<Sender<T>, Receiver<T>> unbounded();

template <class T>
class Sender {
public:
  /// Queues `value`, waiting while the channel is full.
  std::expected<void, SendError<T>> send(T value) const {
    if (end_.core().push(value, detail::Wait::forever())) return std::unexpected(SendError<T>{std::move(value)});
    return {};
  }

  /// Queues `value` if there is room now; Full (the value handed back) when there is not.
  std::expected<void, TrySendError<T>> try_send(T value) const {
    if (auto failure = end_.core().push(value, detail::Wait::none())) {
      const auto kind = *failure == detail::Failure::Timeout ? TrySendKind::Full : TrySendKind::Disconnected;
      return std::unexpected(TrySendError<T>{kind, std::move(value)});
    }
    return {};
  }

  /// Queues `value`, waiting while the channel is full, at most until `deadline`.
  std::expected<void, SendTimeoutError<T>> send_deadline(T value, Clock::time_point deadline) const {
    return send_waiting(std::move(value), detail::Wait::until(deadline));
  }

  template <class Rep, class Period>
  std::expected<void, SendTimeoutError<T>> send_timeout(T value, std::chrono::duration<Rep, Period> timeout) const {
    return send_waiting(std::move(value), detail::Wait::within(timeout));
  }

  /// Every receiver (or every sender, which cannot be while this one lives) is gone.
  bool is_disconnected() const { return end_.core().disconnected(); }
  std::size_t len() const { return end_.core().len(); }

private:
  std::expected<void, SendTimeoutError<T>> send_waiting(T value, detail::Wait wait) const {
    if (auto failure = end_.core().push(value, wait)) {
      const auto kind = *failure == detail::Failure::Timeout ? SendTimeoutKind::Timeout : SendTimeoutKind::Disconnected;
      return std::unexpected(SendTimeoutError<T>{kind, std::move(value)});
    }
    return {};
  }

  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> bounded(std::size_t capacity);
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> unbounded();
  explicit Sender(std::shared_ptr<detail::ChannelCore<T>> core) : end_(std::move(core)) {}

  detail::SenderEnd<T> end_;
};

template <class T>
class Receiver : public detail::Receiving<T> {
public:
  bool is_disconnected() const { return this->end_.core().disconnected(); }
  std::size_t len() const { return this->end_.core().len(); }

private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> bounded(std::size_t capacity);
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> unbounded();
  explicit Receiver(std::shared_ptr<detail::ChannelCore<T>> core) : detail::Receiving<T>(std::move(core)) {}
};

template <class T>
std::pair<Sender<T>, Receiver<T>> bounded(std::size_t capacity) {
  auto core = std::make_shared<detail::ChannelCore<T>>(capacity);
  return {Sender<T>(core), Receiver<T>(core)};
}

template <class T>
std::pair<Sender<T>, Receiver<T>> unbounded() {
  auto core = std::make_shared<detail::ChannelCore<T>>(std::nullopt);
  return {Sender<T>(core), Receiver<T>(core)};
}

}  // namespace tarven_utils::channel
