#pragma once

// The two kinds of channel end over a shared core: each copy counts itself in the core
// and uncounts itself when destroyed, which is what disconnects a channel. Receiving
// gives every receiving end the same receive operations, the core's failures mapped
// onto the public errors.

#include <chrono>
#include <expected>
#include <memory>
#include <utility>

#include "tarven_utils/channel/channel_errors.hpp"
#include "tarven_utils/channel/detail/channel_core.hpp"
#include "tarven_utils/fault.hpp"

namespace tarven_utils::channel {

using Clock = detail::Clock;

namespace detail {

/// Shared ownership of a core with the end counted in it; a moved-from end is empty and
/// faults when used.
template <class T, void (ChannelCore<T>::*add)(), void (ChannelCore<T>::*drop)()>
class End {
public:
  explicit End(std::shared_ptr<ChannelCore<T>> core) : core_(std::move(core)) {}
  End(const End& other) : core_(other.core_) {
    if (core_) (core_.get()->*add)();
  }
  End(End&& other) noexcept : core_(std::move(other.core_)) {}
  End& operator=(End other) noexcept {
    std::swap(core_, other.core_);
    return *this;
  }
  ~End() {
    if (core_) (core_.get()->*drop)();
  }

  ChannelCore<T>& core() const {
    if (!core_) tarven_utils::fault("channel end used after it was moved from");
    return *core_;
  }

private:
  std::shared_ptr<ChannelCore<T>> core_;
};

template <class T>
using SenderEnd = End<T, &ChannelCore<T>::add_sender, &ChannelCore<T>::drop_sender>;
template <class T>
using ReceiverEnd = End<T, &ChannelCore<T>::add_receiver, &ChannelCore<T>::drop_receiver>;

/// The receive operations of every receiving end, over its counted end.
template <class T>
class Receiving {
public:
  /// The next item, waiting while the channel is empty and a sender lives.
  std::expected<T, RecvError> recv() const {
    auto got = end_.core().pop(Wait::forever());
    if (got) return std::move(*got);
    return std::unexpected(RecvError{});
  }
  /// The next item if one is queued now.
  std::expected<T, TryRecvError> try_recv() const {
    auto got = end_.core().pop(Wait::none());
    if (got) return std::move(*got);
    return std::unexpected(got.error() == Failure::Empty ? TryRecvError::Empty : TryRecvError::Disconnected);
  }
  std::expected<T, RecvTimeoutError> recv_deadline(Clock::time_point deadline) const {
    return recv_waiting(Wait::until(deadline));
  }
  /// Waits at most `timeout`; one too long to add to the clock waits for ever.
  template <class Rep, class Period>
  std::expected<T, RecvTimeoutError> recv_timeout(std::chrono::duration<Rep, Period> timeout) const {
    return recv_waiting(Wait::within(timeout));
  }

protected:
  explicit Receiving(std::shared_ptr<ChannelCore<T>> core) : end_(std::move(core)) {}

  ReceiverEnd<T> end_;

private:
  std::expected<T, RecvTimeoutError> recv_waiting(Wait wait) const {
    auto got = end_.core().pop(wait);
    if (got) return std::move(*got);
    return std::unexpected(got.error() == Failure::Disconnected ? RecvTimeoutError::Disconnected
                                                                : RecvTimeoutError::Timeout);
  }
};

}  // namespace detail

}  // namespace tarven_utils::channel
