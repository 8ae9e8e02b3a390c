#pragma once

// A bounded multi-producer, single-consumer channel. Senders never wait in `try_send`
// (the log sinks call it on logging threads); the receiver waits for a value. The
// channel knows when the other side is gone: a send fails once the receiver is
// destroyed, and `recv` ends once every sender is destroyed and the channel is empty.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "tarven_utils/fault.hpp"

namespace velkora_editor::log {

enum class SendError { Full, Disconnected };

namespace detail {
template <class T>
struct ChannelState {
  explicit ChannelState(std::size_t slots) : capacity(slots) {}
  std::mutex mutex;
  std::condition_variable not_empty;
  std::condition_variable not_full;
  std::deque<T> values;
  const std::size_t capacity;
  std::size_t senders = 0;
  bool receiver_alive = true;
};
}  // namespace detail

template <class T>
class ChannelSender {
public:
  explicit ChannelSender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {
    const std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  ChannelSender(const ChannelSender& other) : ChannelSender(other.state_) {}
  ChannelSender(ChannelSender&& other) noexcept : state_(std::move(other.state_)) {}
  ChannelSender& operator=(const ChannelSender&) = delete;
  ~ChannelSender() {
    if (!state_) return;
    {
      const std::lock_guard lock(state_->mutex);
      --state_->senders;
    }
    state_->not_empty.notify_all();
  }

  /// Appends `value` unless the channel is full or the receiver is gone.
  std::expected<void, SendError> try_send(T value) {
    {
      const std::lock_guard lock(state_->mutex);
      if (!state_->receiver_alive) return std::unexpected(SendError::Disconnected);
      if (state_->values.size() >= state_->capacity) return std::unexpected(SendError::Full);
      state_->values.push_back(std::move(value));
    }
    state_->not_empty.notify_one();
    return {};
  }

  /// Appends `value`, waiting for a free slot; fails only when the receiver is gone.
  std::expected<void, SendError> send(T value) {
    {
      std::unique_lock lock(state_->mutex);
      state_->not_full.wait(lock, [&] {
        return !state_->receiver_alive || state_->values.size() < state_->capacity;
      });
      if (!state_->receiver_alive) return std::unexpected(SendError::Disconnected);
      state_->values.push_back(std::move(value));
    }
    state_->not_empty.notify_one();
    return {};
  }

  /// The number of values waiting (a snapshot).
  std::size_t len() const {
    const std::lock_guard lock(state_->mutex);
    return state_->values.size();
  }

private:
  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class ChannelReceiver {
public:
  explicit ChannelReceiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
  ChannelReceiver(ChannelReceiver&&) noexcept = default;
  ChannelReceiver& operator=(ChannelReceiver&&) = delete;
  ~ChannelReceiver() {
    if (!state_) return;
    {
      const std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      state_->values.clear();
    }
    state_->not_full.notify_all();
  }

  /// The oldest value, or nothing when the channel is empty right now.
  std::optional<T> try_recv() {
    std::optional<T> value;
    {
      const std::lock_guard lock(state_->mutex);
      if (state_->values.empty()) return std::nullopt;
      value.emplace(take_front());
    }
    state_->not_full.notify_one();
    return value;
  }

  /// The oldest value, waiting while the channel is empty; nothing once it is empty and
  /// every sender is gone.
  std::optional<T> recv() {
    std::optional<T> value;
    {
      std::unique_lock lock(state_->mutex);
      state_->not_empty.wait(lock, [&] { return !state_->values.empty() || state_->senders == 0; });
      if (state_->values.empty()) return std::nullopt;
      value.emplace(take_front());
    }
    state_->not_full.notify_one();
    return value;
  }

private:
  T take_front() {
    T value = std::move(state_->values.front());
    state_->values.pop_front();
    return value;
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

/// A channel of `slots` values; faults with "capacity must be non-zero" for 0.
template <class T>
std::pair<ChannelSender<T>, ChannelReceiver<T>> bounded_channel(std::size_t slots) {
  if (slots == 0) tarven_utils::fault("capacity must be non-zero");
  auto state = std::make_shared<detail::ChannelState<T>>(slots);
  return {ChannelSender<T>(state), ChannelReceiver<T>(state)};
}

}  // namespace velkora_editor::log
