#pragma once

// Messages: a double-buffered queue resource per message type. `update` (once a frame)
// moves the current buffer to the previous one and drops what was there, so a message
// lives for the frame it was written in and the next. Readers keep their own cursor
// (the id of the next message they have not read), so each reader sees each message
// once. Every message also gets a place in one process-wide order of writing, so that a
// reader of several message types (the GUI bridge) can put them back in the order they
// were written.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace app_framework::ecs {

/// The next place in the order of writing, over every message type and world.
inline std::uint64_t next_message_order() {
  static std::atomic<std::uint64_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

/// A message read with its place in the order of writing.
template <class T>
struct OrderedMessage {
  std::uint64_t order;
  const T* message;
};

template <class T>
class Messages {
public:
  void write(T message) { current_.push_back({next_id_++, next_message_order(), std::move(message)}); }

  /// Ends a frame: the previous buffer's messages are dropped.
  void update() {
    previous_ = std::move(current_);
    current_.clear();
  }

  /// The messages with an id at or after `cursor`, oldest first; moves the cursor past them.
  std::vector<const T*> read(std::size_t& cursor) const {
    std::vector<const T*> out;
    for (const OrderedMessage<T>& m : read_ordered(cursor)) out.push_back(m.message);
    return out;
  }

  /// `read`, each message with its place in the order of writing.
  std::vector<OrderedMessage<T>> read_ordered(std::size_t& cursor) const {
    std::vector<OrderedMessage<T>> out;
    for (const auto* buffer : {&previous_, &current_})
      for (const Stamped& m : *buffer)
        if (m.id >= cursor) out.push_back({m.order, &m.message});
    cursor = next_id_;
    return out;
  }

  /// Every message still held, oldest first.
  std::vector<const T*> all() const {
    std::size_t from_start = 0;
    return read(from_start);
  }
  bool empty() const { return previous_.empty() && current_.empty(); }

private:
  struct Stamped {
    std::size_t id;
    std::uint64_t order;
    T message;
  };
  std::vector<Stamped> previous_;
  std::vector<Stamped> current_;
  std::size_t next_id_ = 0;
};

}  // namespace app_framework::ecs
